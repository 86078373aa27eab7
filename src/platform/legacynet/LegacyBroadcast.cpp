/*
 * Converts a discovery broadcast to datagram bytes and back. Encode and Parse handle the fields in
 * the same order, and both build 32-bit numbers from two 16-bit halves, so a change on one side
 * needs the same change on the other. Parse first decodes the whole datagram and only then
 * compares it with the listener's numbers.
 */
#include "platform/legacynet/LegacyBroadcast.h"

#include "platform/legacynet/LegacyReadError.h"
#include "platform/legacynet/LegacyReader.h"
#include "platform/legacynet/LegacyWriter.h"

#include <fmt/format.h>

namespace orvane {

namespace {

// The low half goes first: -2 has the bits 0xFFFFFFFE and is written as 0xFFFE, then 0xFFFF.
void WriteInt32(LegacyWriter& writer, std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    writer.WriteUInt16(static_cast<std::uint16_t>(bits));
    writer.WriteUInt16(static_cast<std::uint16_t>(bits >> 16));
}

std::int32_t ReadInt32(LegacyReader& reader) {
    // Two statements fix the reading order; inside one expression the operands of `|` could be
    // evaluated in either order.
    const std::uint32_t low = reader.ReadUInt16();
    const std::uint32_t high = reader.ReadUInt16();
    return static_cast<std::int32_t>(low | high << 16);
}

} // namespace

std::vector<std::uint8_t> LegacyBroadcast::Encode() const {
    LegacyWriter writer;
    WriteInt32(writer, key);
    WriteInt32(writer, version);
    WriteInt32(writer, subVersion);
    writer.WriteString(data);
    return {writer.Data().begin(), writer.Data().end()};
}

NetResult<LegacyBroadcast> LegacyBroadcast::Parse(std::span<const std::uint8_t> datagram,
                                                  const LegacyBroadcast& expected) {
    LegacyBroadcast broadcast;
    try {
        LegacyReader reader(datagram);
        broadcast.key = ReadInt32(reader);
        broadcast.version = ReadInt32(reader);
        broadcast.subVersion = ReadInt32(reader);
        broadcast.data = reader.ReadString();
        // Bytes after the string mean a different layout, so the datagram is refused even if its
        // numbers match.
        if (reader.Remaining() != 0)
            return NetFailure<std::string>{
                fmt::format("{} bytes left over in a broadcast", reader.Remaining())};
    } catch (const LegacyReadError& error) {
        return NetFailure<std::string>{error.what()};
    }
    // Checked after decoding, so a truncated datagram is reported as malformed rather than as
    // belonging to someone else.
    if (broadcast.key != expected.key)
        return NetFailure<std::string>{fmt::format("broadcast key {} is not ours", broadcast.key)};
    if (broadcast.version != expected.version || broadcast.subVersion != expected.subVersion)
        return NetFailure<std::string>{fmt::format("broadcast version {}.{} is not ours ({}.{})",
                                                   broadcast.version, broadcast.subVersion, expected.version,
                                                   expected.subVersion)};
    return broadcast;
}

} // namespace orvane
