#pragma once

#include "platform/device/SettingsSchema.h"

#include <map>
#include <string>
#include <vector>

namespace CLI {
class App;
}

// What SettingsLoader reads besides the built-in values: the settings file named on the command
// line, values the program read from a file of its own, the environment and the `--set` overrides.
// Tests fill one by hand; the program fills it from its own process:
//
//   SettingsSources sources{.environment = SettingsSources::ProcessEnvironment()};
//   CLI::App app;
//   sources.AddOptions(app);   // --config FILE, --set KEY=VALUE (repeatable)
//   CLI11_PARSE(app, argc, argv);
//   auto loaded = SettingsLoader::Load(sources);
namespace orvane {

// One setting value a program read from a file of its own, with where it stood ("scenario.toml:3").
struct ProgramSetting {
    std::string key;
    SettingValue value;
    std::string origin;
};

struct SettingsSources {
    // From `--config FILE`, which must exist; empty: the default file, read when present.
    std::string configFile;
    // From each `--set KEY=VALUE`, in command-line order (later ones win).
    std::vector<std::string> overrides;
    // Values from the program's own file (the controller simulator's scenario): they rank above the
    // settings file and below the environment and `--set`, and are checked like the file's values.
    std::vector<ProgramSetting> programSettings;
    // Environment variables by name; only "ORVANE_*", XDG_CONFIG_HOME,
    // XDG_STATE_HOME and HOME are looked at.
    std::map<std::string, std::string> environment;

    // Registers `--config` and `--set` on the program's command line, storing into this object.
    void AddOptions(CLI::App& app);

    // The variables of this process that settings loading reads.
    static std::map<std::string, std::string> ProcessEnvironment();
};

} // namespace orvane
