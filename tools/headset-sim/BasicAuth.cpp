/*
 * Builds the one accepted header value up front, then compares each request's header with it as a
 * whole.
 */
#include "BasicAuth.h"

namespace orvane {

BasicAuth::BasicAuth(std::string_view user, std::string_view password)
    : _expected("Basic " + Base64(std::string(user) + ":" + std::string(password))) {}

bool BasicAuth::Accepts(std::string_view header) const {
    // A wrong length already sets a bit and the loop only adds bits, so a longer header that
    // begins with the expected text still fails.
    unsigned char difference = header.size() == _expected.size() ? 0 : 1;
    for (size_t i = 0; i < _expected.size(); ++i)
        difference |= static_cast<unsigned char>(_expected[i] ^ (i < header.size() ? header[i] : 0));
    return difference == 0;
}

std::string BasicAuth::Base64(std::string_view bytes) {
    static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        // Three bytes make four 6-bit digits: "Man" gives 19, 22, 5, 46, so "TWFu". Missing bytes
        // are padded: "M" gives "TQ==".
        std::uint32_t group = std::uint32_t(static_cast<unsigned char>(bytes[i])) << 16;
        if (i + 1 < bytes.size())
            group |= std::uint32_t(static_cast<unsigned char>(bytes[i + 1])) << 8;
        if (i + 2 < bytes.size())
            group |= static_cast<unsigned char>(bytes[i + 2]);
        text += kDigits[group >> 18 & 63];
        text += kDigits[group >> 12 & 63];
        text += i + 1 < bytes.size() ? kDigits[group >> 6 & 63] : '=';
        text += i + 2 < bytes.size() ? kDigits[group & 63] : '=';
    }
    return text;
}

} // namespace orvane
