#pragma once

#include <cstdint>
#include <string_view>

namespace orvane {

// Calls `visit(unit)` for each UTF-16 code unit of a UTF-8 text, in order: what the controller's
// platform counts as the text's characters. A code point above U+FFFF gives its two surrogates; a
// byte that does not start a well-formed sequence counts as one U+FFFD.
template <typename Visit> void ForEachUtf16CodeUnit(std::string_view utf8, Visit&& visit) {
    const auto byteAt = [&](std::size_t i) { return static_cast<std::uint8_t>(utf8[i]); };
    const auto isContinuation = [&](std::size_t i) { return i < utf8.size() && (byteAt(i) & 0xC0) == 0x80; };
    std::size_t i = 0;
    while (i < utf8.size()) {
        const std::uint8_t lead = byteAt(i);
        std::size_t length = lead < 0x80                   ? 1
                             : lead >= 0xC2 && lead < 0xE0 ? 2
                             : lead >= 0xE0 && lead < 0xF0 ? 3
                             : lead >= 0xF0 && lead < 0xF5 ? 4
                                                           : 0;
        std::uint32_t point = length == 1   ? lead
                              : length == 2 ? lead & 0x1Fu
                              : length == 3 ? lead & 0x0Fu
                                            : lead & 0x07u;
        for (std::size_t k = 1; k < length; ++k) {
            if (!isContinuation(i + k)) {
                length = 0;
                break;
            }
            point = point << 6 | (byteAt(i + k) & 0x3Fu);
        }
        const bool overlong = (length == 3 && point < 0x800) || (length == 4 && point < 0x10000);
        if (length == 0 || overlong || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) {
            visit(char16_t{0xFFFD});
            ++i;
            continue;
        }
        if (point > 0xFFFF) {
            point -= 0x10000;
            visit(static_cast<char16_t>(0xD800 + (point >> 10)));
            visit(static_cast<char16_t>(0xDC00 + (point & 0x3FF)));
        } else {
            visit(static_cast<char16_t>(point));
        }
        i += length;
    }
}

} // namespace orvane
