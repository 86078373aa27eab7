#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

// UTF-8 as a .NET reader checks it: stray and missing continuation bytes, overlong forms,
// surrogates and code points beyond U+10FFFF are invalid.
namespace orvane {

class Utf8 {
public:
    static bool IsValid(std::string_view bytes) {
        return IsAscii(bytes) || ValidPrefix(bytes) == bytes.size();
    }
    // Bytes at the start that are valid UTF-8: where the first invalid sequence starts.
    static std::size_t ValidPrefix(std::string_view bytes);

private:
    // Most texts are ASCII names: their bytes are or-ed together a word at a time, without a
    // branch per word.
    static bool IsAscii(std::string_view bytes) {
        const char* const data = bytes.data();
        const std::size_t size = bytes.size();
        if (size < 8) {
            unsigned char any = 0;
            for (std::size_t at = 0; at < size; ++at)
                any |= static_cast<unsigned char>(data[at]);
            return any < 0x80;
        }
        std::uint64_t any = 0, word;
        for (std::size_t at = 0; at + 8 <= size; at += 8) {
            std::memcpy(&word, data + at, 8);
            any |= word;
        }
        std::memcpy(&word, data + size - 8, 8); // the last, partly overlapping word
        return ((any | word) & 0x8080808080808080u) == 0;
    }
    // Length of the valid sequence starting at `at`, or 0 when it is invalid.
    static std::size_t ValidSequenceLength(std::string_view bytes, std::size_t at);
};

} // namespace orvane
