/*
 * Collects the loader's input from the command line and the process environment, keeping only the
 * variables that matter here; values are stored as raw text and not checked.
 */
#include "platform/device/SettingsSources.h"

#include <CLI/CLI.hpp>
#include <string_view>

extern char** environ;

namespace orvane {

void SettingsSources::AddOptions(CLI::App& app) {
    app.add_option("--config", configFile, "Settings file to read instead of the default one");
    // Each --set takes exactly one value, so an argument after it is not swallowed as another
    // override.
    app.add_option("--set", overrides, "Override one setting, e.g. --set discovery.port=48000 (repeatable)")
        ->type_name("KEY=VALUE")
        ->allow_extra_args(false);
}

std::map<std::string, std::string> SettingsSources::ProcessEnvironment() {
    std::map<std::string, std::string> variables;
    for (char** entry = environ; *entry; ++entry) {
        std::string_view text(*entry);
        auto equals = text.find('=');
        if (equals == std::string_view::npos)
            continue;
        // Splits at the first '=', so a value may contain more of them.
        std::string_view name = text.substr(0, equals);
        if (name.starts_with("ORVANE_") || name == "XDG_CONFIG_HOME" || name == "XDG_STATE_HOME" ||
            name == "HOME")
            variables.emplace(name, text.substr(equals + 1));
    }
    return variables;
}

} // namespace orvane
