/*
 * Builds the expected header value once and compares each given header with it.
 */
#include "BasicAuth.h"

#include "platform/net/Base64.h"

namespace orvane {

BasicAuth::BasicAuth(std::string_view user, std::string_view password)
    : _expected("Basic " + Base64(std::string(user) + ":" + std::string(password))) {}

bool BasicAuth::Accepts(std::string_view header) const {
    // Without this length check, a header that merely begins with the expected value would pass.
    unsigned char difference = header.size() == _expected.size() ? 0 : 1;
    for (size_t i = 0; i < _expected.size(); ++i)
        difference |= static_cast<unsigned char>(_expected[i] ^ (i < header.size() ? header[i] : 0));
    return difference == 0;
}

} // namespace orvane
