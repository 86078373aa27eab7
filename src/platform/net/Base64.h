#pragma once

#include <string>
#include <string_view>

namespace orvane {

// Standard base64 with padding (RFC 4648), as HTTP Basic authentication writes credentials.
std::string Base64(std::string_view bytes);

} // namespace orvane
