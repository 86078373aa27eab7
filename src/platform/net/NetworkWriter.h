#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

// Writes values in the link's wire form, little-endian (docs/protocol.md, "Argument encodings").
//
// An absent string or byte array is written by passing std::nullopt. A text of 32768 UTF-8 bytes
// or more throws NetworkWriteError before anything is written. Reset keeps the capacity, so a
// pooled writer stops allocating once it has grown to the largest message it carries.
//
// Not thread-safe: one writer belongs to one thread at a time.
//
//   NetworkWriter writer;
//   writer.WriteString("Bob");
//   writer.WriteBool(true);      // Data() is 04 00 42 6F 62 01
class NetworkWriter {
public:
    // Longest text a string can carry, in UTF-8 bytes.
    static constexpr std::size_t kMaxStringBytes = 32767;

    void WriteByte(std::uint8_t value) { _buffer.push_back(value); }
    void WriteBool(bool value) { WriteByte(value ? 1 : 0); }
    void WriteInt(std::int32_t value) { WriteUInt(static_cast<std::uint32_t>(value)); }
    void WriteUInt(std::uint32_t value);
    void WriteUShort(std::uint16_t value);
    void WriteFloat(float value);
    void WriteLong(std::int64_t value) { WriteMask(static_cast<std::uint64_t>(value)); }
    void WriteMask(std::uint64_t value);

    void WriteString(std::optional<std::string_view> text);
    void WriteByteArray(std::optional<std::span<const std::uint8_t>> bytes);
    // Signed count (−1 when absent), then each string.
    void WriteStringArray(std::optional<std::span<const std::string>> texts);
    // Raw bytes with no count, for framing that carries its own length.
    void WriteBytes(std::span<const std::uint8_t> bytes);

    std::span<const std::uint8_t> Data() const { return _buffer; }
    std::size_t Size() const { return _buffer.size(); }
    std::size_t Capacity() const { return _buffer.capacity(); }
    void Reset() { _buffer.clear(); }

private:
    std::vector<std::uint8_t> _buffer;
};

} // namespace orvane
