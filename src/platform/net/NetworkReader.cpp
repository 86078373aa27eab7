/*
 * Decodes little-endian values by moving one position forward through a borrowed block. The reads
 * all end in Take, which checks the size before it advances, so the wider reads are built from
 * smaller ones without checks of their own. Strings and byte arrays store their length plus one,
 * which leaves 0 to mean that there is no value.
 */
#include "platform/net/NetworkReader.h"

#include "platform/net/NetworkReadError.h"

#include <bit>

namespace orvane {

std::span<const std::uint8_t> NetworkReader::Take(std::size_t count, const char* what) {
    // Comparing with what remains, not adding count to the position, keeps a huge count from
    // wrapping past the check.
    if (count > Remaining())
        throw NetworkReadError(std::string(what) + " needs " + std::to_string(count) + " bytes, " +
                                   std::to_string(Remaining()) + " remain",
                               _position);
    std::span<const std::uint8_t> bytes = _block.subspan(_position, count);
    _position += count;
    return bytes;
}

std::uint8_t NetworkReader::ReadByte() {
    return Take(1, "byte")[0];
}

std::uint16_t NetworkReader::ReadUShort() {
    std::span<const std::uint8_t> b = Take(2, "16-bit value");
    return static_cast<std::uint16_t>(b[0] | b[1] << 8);
}

std::uint32_t NetworkReader::ReadUInt() {
    std::span<const std::uint8_t> b = Take(4, "32-bit value");
    // Each byte is widened before its shift; as a plain int, a top byte of 0x80 or more would be
    // shifted into the sign bit.
    return std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 | std::uint32_t{b[2]} << 16 |
           std::uint32_t{b[3]} << 24;
}

float NetworkReader::ReadFloat() {
    return std::bit_cast<float>(ReadUInt());
}

std::uint64_t NetworkReader::ReadMask() {
    // Two statements fix the order, low half first; within one expression the two reads could run
    // in either order.
    const std::uint64_t low = ReadUInt();
    const std::uint64_t high = ReadUInt();
    return low | high << 32;
}

OptionalString NetworkReader::ReadString() {
    const std::size_t start = _position;
    const std::uint16_t length = ReadUShort();
    if (length == 0)
        return std::nullopt;
    if (length > kMaxStringLength)
        throw NetworkReadError(
            "string length " + std::to_string(length) + " above " + std::to_string(kMaxStringLength), start);
    // The prefix counts one more than the text: 6 takes five bytes, and 1 gives an empty string,
    // distinct from the missing one.
    std::span<const std::uint8_t> text = Take(length - 1u, "string");
    return std::string(reinterpret_cast<const char*>(text.data()), text.size());
}

std::optional<std::span<const std::uint8_t>> NetworkReader::ReadByteArrayView() {
    const std::uint32_t count = ReadUInt();
    if (count == 0)
        return std::nullopt;
    return Take(count - 1u, "byte array");
}

std::optional<std::vector<std::uint8_t>> NetworkReader::ReadByteArray() {
    std::optional<std::span<const std::uint8_t>> view = ReadByteArrayView();
    if (!view)
        return std::nullopt;
    return std::vector<std::uint8_t>(view->begin(), view->end());
}

std::size_t NetworkReader::ReadCount(std::size_t minimumEntryBytes) {
    const std::size_t start = _position;
    const std::int32_t count = ReadInt();
    if (count < 0)
        throw NetworkReadError("negative count " + std::to_string(count), start);
    // Dividing avoids a product that could overflow. With 10 bytes left and entries of at least 4,
    // a count of 2 passes and 3 is refused. minimumEntryBytes must not be 0.
    if (static_cast<std::size_t>(count) > Remaining() / minimumEntryBytes)
        throw NetworkReadError("count " + std::to_string(count) + " larger than the " +
                                   std::to_string(Remaining()) + " bytes that remain",
                               start);
    return static_cast<std::size_t>(count);
}

std::optional<StringArray> NetworkReader::ReadStringArray() {
    const std::size_t start = _position;
    if (ReadInt() == -1)
        return std::nullopt;
    // Only −1 means no array. For other values the position goes back, so that ReadCount reads the
    // same four bytes, refuses other negatives and reports the count's own offset.
    _position = start;
    const std::size_t count = ReadCount(2); // every string has at least its length prefix
    StringArray texts;
    texts.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        texts.push_back(ReadString());
    return texts;
}

std::span<const std::uint8_t> NetworkReader::ReadRest() {
    return Take(Remaining(), "rest");
}

void NetworkReader::ExpectEnd(const char* what) const {
    if (Remaining() != 0)
        throw NetworkReadError(std::to_string(Remaining()) + " bytes left over after " + what, _position);
}

} // namespace orvane
