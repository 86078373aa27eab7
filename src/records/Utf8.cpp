/*
 * Measures how much of a text is valid UTF-8. ValidPrefix skips ASCII in words, then steps one
 * sequence at a time; for each non-ASCII lead byte, ValidSequenceLength gives the step, and its 0
 * ends the walk.
 */
#include "records/Utf8.h"

#include <cstdint>
#include <cstring>

namespace orvane {

namespace {
bool IsContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}
} // namespace

std::size_t Utf8::ValidSequenceLength(std::string_view bytes, std::size_t at) {
    const auto lead = static_cast<unsigned char>(bytes[at]);
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    unsigned char min = 0x80, max = 0xBF; // allowed range of the second byte
    // C0 and C1 could only start overlong forms, so they are refused below with stray continuation
    // bytes and F5 to FF.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            min = 0xA0; // overlong
        if (lead == 0xED)
            max = 0x9F; // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            min = 0x90; // overlong
        if (lead == 0xF4)
            max = 0x8F; // beyond U+10FFFF
    } else {
        return 0;
    }
    // This must come before the reads below: a sequence cut off by the end would index past the
    // text.
    if (at + length > bytes.size())
        return 0;
    const auto second = static_cast<unsigned char>(bytes[at + 1]);
    if (second < min || second > max)
        return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (!IsContinuation(static_cast<unsigned char>(bytes[at + i])))
            return 0;
    return length;
}

std::size_t Utf8::ValidPrefix(std::string_view bytes) {
    std::size_t at = 0;
    // ASCII eight bytes at a time, then byte by byte: names are mostly ASCII.
    for (std::uint64_t word; at + 8 <= bytes.size(); at += 8) {
        std::memcpy(&word, bytes.data() + at, 8);
        // A top bit marks a non-ASCII byte; `at` stays at this word's start for the bytewise loop.
        if (word & 0x8080808080808080u)
            break;
    }
    while (at < bytes.size()) {
        const std::size_t length =
            static_cast<unsigned char>(bytes[at]) < 0x80 ? 1 : ValidSequenceLength(bytes, at);
        if (length == 0)
            break;
        at += length;
    }
    return at;
}

} // namespace orvane
