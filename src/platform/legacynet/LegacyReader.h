#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace orvane {

// Reads the legacy layer's wire form from a block it does not own (docs/protocol.md, "Legacy
// layer"). Every refusal throws LegacyReadError: the block ends early, a string count of 32768 or
// more ("ReadString() too long: N"), a packed value whose lead byte is above 251. A count of 0
// reads back as the empty string or the empty array; absence does not survive the wire. Counts
// are checked against what remains before anything is reserved. UTF-8 is passed through as sent.
//
// Not thread-safe. The block must outlive the reader.
//
//   LegacyReader reader(arguments);
//   std::string holoIp = reader.ReadString();
class LegacyReader {
public:
    static constexpr std::uint16_t kMaxStringBytes = 32767;

    explicit LegacyReader(std::span<const std::uint8_t> block) : _block(block) {}

    std::uint8_t ReadByte();
    bool ReadBool() { return ReadByte() != 0; }
    std::uint16_t ReadUInt16();
    std::uint32_t ReadPackedUInt32();
    std::int32_t ReadInt() { return static_cast<std::int32_t>(ReadPackedUInt32()); }
    std::string ReadString();
    std::vector<std::string> ReadStringArray();
    std::span<const std::uint8_t> ReadBytes(std::size_t count);

    std::size_t Position() const { return _position; }
    std::size_t Remaining() const { return _block.size() - _position; }

private:
    std::span<const std::uint8_t> _block;
    std::size_t _position = 0;
};

} // namespace orvane
