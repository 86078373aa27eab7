#pragma once

#include "records/NrbfTypes.h"

#include <cstdint>
#include <string_view>
#include <vector>

// Appends the binary object format's little-endian fields to a byte buffer.
namespace orvane {

class NrbfWriter {
public:
    void Byte(std::uint8_t value) { _bytes.push_back(value); }
    void Record(NrbfRecordType type) { Byte(static_cast<std::uint8_t>(type)); }
    void Int32(std::int32_t value);
    void Single(float value);
    // A length-prefixed UTF-8 string; throws PayloadError for text that is not valid UTF-8.
    void String(std::string_view text);

    std::size_t Size() const { return _bytes.size(); }
    std::vector<std::uint8_t> Take() { return std::move(_bytes); }

private:
    std::vector<std::uint8_t> _bytes;
};

} // namespace orvane
