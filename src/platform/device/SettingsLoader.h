#pragma once

#include "platform/device/Settings.h"
#include "platform/device/SettingsSources.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

// Builds the program's Settings from, in rising precedence: the built-in values, the settings
// file, the program's own values (SettingsSources::programSettings), the environment ("ORVANE_*",
// see SettingsSchema.h) and the `--set` overrides.
//
// Nothing is ignored: an unknown key, a value of the wrong type or out of range, a malformed
// `--set`, an unreadable file each become one SettingError naming the key and where it came from;
// the other values still load. The program prints the errors and exits when there are any.
//
// `devicePortalPasswordFile` names a file holding the password: after all sources are read, its
// content (one trailing newline removed) becomes `devicePortalPassword`. Giving both is an error,
// and so is a file over kMaxPasswordFileBytes (it is not read further).
//
// `legacyLink` true without `legacyDiscovery.key` is an error too: the legacy layer would start and
// never find its server.
namespace orvane {

struct SettingError {
    std::string key;    // empty when the problem is not about one key (a file that does not parse)
    std::string origin; // "settings.toml:12", "ORVANE_DISCOVERY_PORT", "--set", "--config"
    std::string problem;

    // "origin: key: problem"
    std::string Text() const;
};

struct SettingsLoadResult {
    Settings settings;
    std::vector<SettingError> errors;
};

class SettingsLoader {
public:
    static constexpr std::size_t kMaxPasswordFileBytes = 64 * 1024;

    static SettingsLoadResult Load(const SettingsSources& sources);

    // $XDG_CONFIG_HOME/orvane-talk/settings.toml, else ~/.config/orvane-talk/settings.toml; empty
    // when the environment names neither folder.
    static std::filesystem::path DefaultFile(const std::map<std::string, std::string>& environment);
};

} // namespace orvane
