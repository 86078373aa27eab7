#pragma once

#include <optional>
#include <string>

namespace orvane {

class Settings;

// The user name and password of the headsets' device portal, as the settings `devicePortalUser`
// and `devicePortalPassword` give them. Each is absent while its setting is unset; an empty value
// is a value (a portal that takes an empty login). Neither has a built-in value.
struct DevicePortalCredentials {
    std::optional<std::string> user;
    std::optional<std::string> password;

    static DevicePortalCredentials FromSettings(const Settings& settings);
};

} // namespace orvane
