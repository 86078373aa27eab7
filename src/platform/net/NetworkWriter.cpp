/*
 * Appends values to one growing byte buffer, lowest byte first. The multi-byte writers break their
 * value into bytes or 32-bit halves and end in WriteBytes. Strings and byte arrays carry their
 * length plus one, so that 0 can mean absent, while a string array carries a plain signed count.
 */
#include "platform/net/NetworkWriter.h"

#include "platform/net/NetworkWriteError.h"

#include <bit>
#include <limits>

namespace orvane {

void NetworkWriter::WriteUShort(std::uint16_t value) {
    const std::uint8_t bytes[] = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8)};
    WriteBytes(bytes);
}

void NetworkWriter::WriteUInt(std::uint32_t value) {
    const std::uint8_t bytes[] = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                                  static_cast<std::uint8_t>(value >> 16),
                                  static_cast<std::uint8_t>(value >> 24)};
    WriteBytes(bytes);
}

void NetworkWriter::WriteFloat(float value) {
    WriteUInt(std::bit_cast<std::uint32_t>(value));
}

void NetworkWriter::WriteMask(std::uint64_t value) {
    // The low half goes first, which keeps all eight bytes little-endian: 0x0102030405060708 goes
    // out as 08 07 06 05 04 03 02 01.
    WriteUInt(static_cast<std::uint32_t>(value));
    WriteUInt(static_cast<std::uint32_t>(value >> 32));
}

void NetworkWriter::WriteString(std::optional<std::string_view> text) {
    if (!text) {
        WriteUShort(0);
        return;
    }
    if (text->size() > kMaxStringBytes)
        throw NetworkWriteError("string of " + std::to_string(text->size()) + " bytes is too long (at most " +
                                std::to_string(kMaxStringBytes) + ")");
    // An empty text gives 01 00, distinct from the 00 00 of an absent one. The longest text, 32767
    // bytes, gives 32768, which still fits in 16 bits.
    WriteUShort(static_cast<std::uint16_t>(text->size() + 1));
    WriteBytes(std::span(reinterpret_cast<const std::uint8_t*>(text->data()), text->size()));
}

void NetworkWriter::WriteByteArray(std::optional<std::span<const std::uint8_t>> bytes) {
    if (!bytes) {
        WriteUInt(0);
        return;
    }
    // The largest 32-bit size is refused as well, because the plus one below would wrap it to 0,
    // the mark of an absent array.
    if (bytes->size() >= std::numeric_limits<std::uint32_t>::max())
        throw NetworkWriteError("byte array of " + std::to_string(bytes->size()) + " bytes is too long");
    WriteUInt(static_cast<std::uint32_t>(bytes->size() + 1));
    WriteBytes(*bytes);
}

void NetworkWriter::WriteStringArray(std::optional<std::span<const std::string>> texts) {
    if (!texts) {
        WriteInt(-1);
        return;
    }
    if (texts->size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        throw NetworkWriteError("string array of " + std::to_string(texts->size()) + " entries is too long");
    // Entries are checked before the count goes out; otherwise a long one would throw from
    // WriteString with the count and the earlier entries already in the buffer.
    for (const std::string& text : *texts) {
        if (text.size() > kMaxStringBytes)
            throw NetworkWriteError("string array entry of " + std::to_string(text.size()) +
                                    " bytes is too long (at most " + std::to_string(kMaxStringBytes) + ")");
    }
    WriteInt(static_cast<std::int32_t>(texts->size()));
    for (const std::string& text : *texts)
        WriteString(text);
}

// The span must not point into this writer's own Data(), since the insert may move the buffer
// while reading from it.
void NetworkWriter::WriteBytes(std::span<const std::uint8_t> bytes) {
    _buffer.insert(_buffer.end(), bytes.begin(), bytes.end());
}

} // namespace orvane
