#pragma once

#include "platform/device/SettingsSources.h"

#include <filesystem>
#include <vector>

namespace orvane {

// The demo installation on this machine: the controller simulator's example scenario, and the link
// settings that `orvane-talk --demo` takes from it. The handshake and discovery port are the
// scenario's own (the one place they are written down); discovery searches the loopback
// broadcast 127.255.255.255, once a second. The settings rank as a program's own file does, so
// the environment and `--set` still win.
struct DemoInstallation {
    static constexpr const char* kLoopbackBroadcast = "127.255.255.255";

    std::filesystem::path scenario;
    std::vector<ProgramSetting> settings;

    // The installed example scenario (share/orvane-talk beside the executable's folder), else the
    // source tree's; empty when neither exists.
    static std::filesystem::path FindScenario();
    // Reads the link settings of `scenario`. Throws std::runtime_error naming the file when it
    // cannot be read or has no `[discovery] handshake`.
    static DemoInstallation Load(const std::filesystem::path& scenario);
};

} // namespace orvane
