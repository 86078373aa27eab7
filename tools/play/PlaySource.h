#pragma once

#include "liveview/DevicePortalCredentials.h"

#include <string>
#include <string_view>

namespace orvane {

// What orvane-play opens for its SOURCE argument.
class PlaySource {
public:
    // An http:// or https:// address without user information gets the device-portal login from
    // `credentials` (percent-encoded as user information requires), when both are set. Anything
    // else (a file path, another scheme, an address that carries its own login) stays as it is.
    static std::string WithPortalCredentials(std::string_view source,
                                             const DevicePortalCredentials& credentials);
};

} // namespace orvane
