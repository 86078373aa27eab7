/*
 * Looks up the login's two halves independently, so one can be present while the other is absent.
 */
#include "liveview/DevicePortalCredentials.h"

#include "platform/device/Settings.h"

namespace orvane {

namespace {

std::optional<std::string> Read(const Settings& settings, std::string_view key) {
    // Has tells an unset key apart from one that is set to an empty string.
    if (!settings.Has(key))
        return std::nullopt;
    return settings.GetString(key);
}

} // namespace

DevicePortalCredentials DevicePortalCredentials::FromSettings(const Settings& settings) {
    return {Read(settings, "devicePortalUser"), Read(settings, "devicePortalPassword")};
}

} // namespace orvane
