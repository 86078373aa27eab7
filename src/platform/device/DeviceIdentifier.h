#pragma once

#include "platform/device/Settings.h"

#include <filesystem>
#include <string>
#include <vector>

// The device's unique identifier: the `deviceId` setting when given, else 64 hex digits derived
// from the machine id and the user id, stable for one machine and user across runs. The machine
// id goes through SHA-256 together with the program's name, so the identifier does not disclose
// it and differs from other programs' ids. Without a readable machine id the host name stands in
// for it and a warning is logged (once per process through `Current`).
//
//   auto id = DeviceIdentifier::Current(settings);
namespace orvane {

class DeviceIdentifier {
public:
    // What the derivation reads.
    struct Machine {
        std::vector<std::filesystem::path> machineIdFiles; // the first valid one is used
        std::string hostName;
        unsigned userId = 0;

        // /etc/machine-id, then /var/lib/dbus/machine-id; this host; the real user id.
        static Machine ThisOne();
    };

    // The `deviceId` setting when set, else the identifier derived for this machine (computed once).
    static std::string Current(const Settings& settings);

    static std::string Derive(const Machine& machine);
};

} // namespace orvane
