/*
 * Appends values to the byte buffer in the layout NrbfReader reads back: little-endian integers,
 * floats as their bit patterns, and strings behind a seven-bit length prefix.
 */
#include "records/NrbfWriter.h"

#include "records/PayloadError.h"
#include "records/Utf8.h"

#include <bit>
#include <limits>

namespace orvane {

void NrbfWriter::Int32(std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8)
        _bytes.push_back(static_cast<std::uint8_t>(bits >> shift));
}

void NrbfWriter::Single(float value) {
    Int32(static_cast<std::int32_t>(std::bit_cast<std::uint32_t>(value)));
}

void NrbfWriter::String(std::string_view text) {
    // Both checks come before the first push, so a refused text leaves the buffer unchanged. The
    // size bound keeps the prefix within five bytes.
    if (text.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        throw PayloadError("a string longer than 2 GiB cannot be encoded");
    if (!Utf8::IsValid(text))
        throw PayloadError("a text that is not valid UTF-8 cannot be encoded (byte " +
                           std::to_string(Utf8::ValidPrefix(text)) + " of the text)");
    auto length = static_cast<std::uint32_t>(text.size());
    // The body runs at least once, so an empty text still writes a single 0 byte; 300 is written
    // as AC 02.
    do {
        const auto low = static_cast<std::uint8_t>(length & 0x7F);
        length >>= 7;
        _bytes.push_back(length != 0 ? (low | 0x80) : low);
    } while (length != 0);
    _bytes.insert(_bytes.end(), text.begin(), text.end());
}

} // namespace orvane
