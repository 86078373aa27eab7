#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

// UTF-8 as a .NET reader decodes it: invalid sequences become U+FFFD, so a decoded string is
// always valid UTF-8 and says what the controller's side would show.
namespace orvane {

class Utf8 {
public:
    static bool IsValid(std::string_view bytes) {
        // Most texts are short ASCII names: two overlapping words cover 8 to 16 bytes.
        if (bytes.size() >= 8 && bytes.size() <= 16) {
            std::uint64_t head, tail;
            std::memcpy(&head, bytes.data(), 8);
            std::memcpy(&tail, bytes.data() + bytes.size() - 8, 8);
            if (((head | tail) & 0x8080808080808080u) == 0)
                return true;
        } else if (bytes.size() < 8) {
            unsigned char any = 0;
            for (const char byte : bytes)
                any |= static_cast<unsigned char>(byte);
            if (any < 0x80)
                return true;
        }
        return ValidPrefix(bytes) == bytes.size();
    }
    static std::string Sanitized(std::string_view bytes) {
        const std::size_t valid = ValidPrefix(bytes);
        return valid == bytes.size() ? std::string(bytes) : Repaired(bytes, valid);
    }

private:
    // Bytes at the start that are valid UTF-8.
    static std::size_t ValidPrefix(std::string_view bytes);
    static std::string Repaired(std::string_view bytes, std::size_t validPrefix);
    // Length of the valid sequence starting at `at`, or 0 when it is invalid.
    static std::size_t ValidSequenceLength(std::string_view bytes, std::size_t at);
};

} // namespace orvane
