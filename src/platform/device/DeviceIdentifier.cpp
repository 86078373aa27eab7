/*
 * Produces a repeatable identifier by hashing the machine id, or else the host name, with the user
 * id. Current looks at the setting on each call and falls back to a value derived once per
 * process. Derive uses just the Machine it is given and the files that names.
 */
#include "platform/device/DeviceIdentifier.h"

#include "platform/device/Log.h"
#include "platform/device/Sha256.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <fmt/format.h>
#include <fstream>
#include <optional>
#include <unistd.h>

namespace orvane {
namespace {

// A machine id file holds 32 hex digits and a newline; anything else (empty, "uninitialized")
// is not an id.
std::optional<std::string> ReadMachineId(const std::filesystem::path& file) {
    // A file that cannot be opened fails in getline, just as an empty one does.
    std::ifstream stream(file);
    std::string line;
    if (!std::getline(stream, line))
        return std::nullopt;
    bool valid = line.size() == 32 &&
                 std::all_of(line.begin(), line.end(), [](unsigned char c) { return std::isxdigit(c) != 0; });
    if (!valid)
        return std::nullopt;
    return line;
}

} // namespace

DeviceIdentifier::Machine DeviceIdentifier::Machine::ThisOne() {
    // The zero-filled array is one byte longer than the size passed, so a cut-off name still ends
    // in a null.
    std::array<char, 256> host{};
    if (gethostname(host.data(), host.size() - 1) != 0)
        host[0] = '\0';
    return {{"/etc/machine-id", "/var/lib/dbus/machine-id"}, host.data(), static_cast<unsigned>(getuid())};
}

std::string DeviceIdentifier::Current(const Settings& settings) {
    if (settings.Has("deviceId"))
        return settings.GetString("deviceId");
    static const std::string derived = Derive(Machine::ThisOne());
    return derived;
}

std::string DeviceIdentifier::Derive(const Machine& machine) {
    // The hashed texts are part of the identifier: changing their wording would give existing
    // devices new ids.
    for (const auto& file : machine.machineIdFiles)
        if (auto machineId = ReadMachineId(file))
            return Sha256Hex(fmt::format("orvane-talk machine {} user {}", *machineId, machine.userId));
    log::Warning("No readable machine id; the device identifier is derived from the host name \"{}\" instead",
                 machine.hostName);
    return Sha256Hex(fmt::format("orvane-talk host {} user {}", machine.hostName, machine.userId));
}

} // namespace orvane
