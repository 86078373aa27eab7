#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace orvane {

using OptionalString = std::optional<std::string>;
using StringArray = std::vector<OptionalString>;

// Reads values in the link's wire form from a block it does not own (docs/protocol.md).
//
// Every refusal throws NetworkReadError naming what was being read and where: the block ends
// early, a string length is above 32768, a count is larger than what remains or negative. Nothing
// is allocated before its size has been checked against the bytes that remain, so a hostile count
// cannot make the reader reserve memory. A bool is any byte, nonzero meaning true. Strings are
// returned as the bytes sent; their UTF-8 is not validated.
//
// Not thread-safe. The block must outlive the reader and every view it returns.
//
//   NetworkReader reader(arguments);
//   OptionalString patient = reader.ReadString();
//   bool iAmRemote = reader.ReadBool();
class NetworkReader {
public:
    // Largest string length prefix a reader accepts (the text is one byte shorter).
    static constexpr std::uint16_t kMaxStringLength = 32768;

    explicit NetworkReader(std::span<const std::uint8_t> block) : _block(block) {}

    std::uint8_t ReadByte();
    bool ReadBool() { return ReadByte() != 0; }
    std::int32_t ReadInt() { return static_cast<std::int32_t>(ReadUInt()); }
    std::uint32_t ReadUInt();
    std::uint16_t ReadUShort();
    float ReadFloat();
    std::int64_t ReadLong() { return static_cast<std::int64_t>(ReadMask()); }
    std::uint64_t ReadMask();

    OptionalString ReadString();
    std::optional<std::vector<std::uint8_t>> ReadByteArray();
    // As ReadByteArray, without copying: the view points into the block.
    std::optional<std::span<const std::uint8_t>> ReadByteArrayView();
    std::optional<StringArray> ReadStringArray();
    // A signed 32-bit count of entries that each take at least `minimumEntryBytes`; refused when
    // negative or when that many entries cannot fit in what remains.
    std::size_t ReadCount(std::size_t minimumEntryBytes);
    // Everything not yet read.
    std::span<const std::uint8_t> ReadRest();
    // Refuses a block with bytes left over; `what` names the block in the error.
    void ExpectEnd(const char* what) const;

    std::size_t Position() const { return _position; }
    std::size_t Remaining() const { return _block.size() - _position; }

private:
    std::span<const std::uint8_t> Take(std::size_t count, const char* what);

    std::span<const std::uint8_t> _block;
    std::size_t _position = 0;
};

} // namespace orvane
