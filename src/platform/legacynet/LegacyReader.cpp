/*
 * Decodes values from a byte block by moving one position forward. Every read ends up in
 * ReadBytes, which holds the single bounds check and the only advance, so the other methods need
 * no end-of-block test of their own. A value that fails partway leaves the position after the
 * parts already read.
 */
#include "platform/legacynet/LegacyReader.h"

#include "platform/legacynet/LegacyReadError.h"

namespace orvane {

// Comparing count with the remainder avoids adding it to the position, which could wrap for a huge
// count. The returned span points into the block and is no copy.
std::span<const std::uint8_t> LegacyReader::ReadBytes(std::size_t count) {
    if (count > Remaining())
        throw LegacyReadError("legacy message ends early: " + std::to_string(count) +
                              " bytes needed at offset " + std::to_string(_position) + ", " +
                              std::to_string(Remaining()) + " remain");
    std::span<const std::uint8_t> bytes = _block.subspan(_position, count);
    _position += count;
    return bytes;
}

std::uint8_t LegacyReader::ReadByte() {
    return ReadBytes(1)[0];
}

std::uint16_t LegacyReader::ReadUInt16() {
    const std::span<const std::uint8_t> b = ReadBytes(2);
    // Low byte first: 0x34 0x12 reads as 0x1234.
    return static_cast<std::uint16_t>(b[0] | b[1] << 8);
}

std::uint32_t LegacyReader::ReadPackedUInt32() {
    const std::uint8_t lead = ReadByte();
    if (lead <= 240)
        return lead;
    if (lead <= 248)
        return 240 + 256 * (lead - 241u) + ReadByte();
    const auto littleEndian = [](std::span<const std::uint8_t> b) {
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < b.size(); ++i)
            value |= std::uint32_t{b[i]} << (8 * i);
        return value;
    };
    switch (lead) {
    case 249: {
        const std::span<const std::uint8_t> b = ReadBytes(2);
        // High byte first, unlike the three- and four-byte forms below: 249, 1, 2 gives 2288 + 256
        // + 2 = 2546.
        return 2288 + 256u * b[0] + b[1];
    }
    case 250:
        return littleEndian(ReadBytes(3));
    case 251:
        return littleEndian(ReadBytes(4));
    default:
        throw LegacyReadError("packed 32-bit value with lead byte " + std::to_string(lead) + " at offset " +
                              std::to_string(_position - 1));
    }
}

std::string LegacyReader::ReadString() {
    const std::uint16_t count = ReadUInt16();
    if (count > kMaxStringBytes)
        throw LegacyReadError("ReadString() too long: " + std::to_string(count));
    const std::span<const std::uint8_t> text = ReadBytes(count);
    return std::string(reinterpret_cast<const char*>(text.data()), text.size());
}

std::vector<std::string> LegacyReader::ReadStringArray() {
    const std::uint16_t count = ReadUInt16();
    // Every element takes at least its two count bytes.
    if (count > Remaining() / 2)
        throw LegacyReadError("string array of " + std::to_string(count) + " elements larger than the " +
                              std::to_string(Remaining()) + " bytes that remain");
    std::vector<std::string> texts;
    texts.reserve(count);
    for (std::uint16_t i = 0; i < count; ++i)
        texts.push_back(ReadString());
    return texts;
}

} // namespace orvane
