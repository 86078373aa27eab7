#pragma once

#include "platform/legacynet/LegacyMessageType.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

// Writes the legacy layer's wire form (docs/protocol.md, "Legacy layer"): little-endian fixed
// widths, packed unsigned 32-bit values, strings as a 16-bit UTF-8 byte count and the bytes,
// string arrays as a 16-bit element count and the strings.
//
// An absent string or array (std::nullopt) is written as count 0. Values the form cannot carry
// throw LegacyWriteError before any of their bytes are written: a string of 32768 UTF-8 bytes or
// more, an array of more than 65535 elements (never a wrapped count), a message whose body passes
// 65535 bytes. Not thread-safe.
//
//   LegacyWriter writer;
//   writer.StartMessage(LegacyMessageType::Command);
//   writer.WritePackedUInt32(callId);
//   writer.WritePackedUInt32(netId);
//   writer.WriteString("10.0.0.2");
//   writer.FinishMessage();   // sets the length field
class LegacyWriter {
public:
    static constexpr std::size_t kMaxStringBytes = 32767;
    static constexpr std::size_t kMaxArrayElements = 65535;
    static constexpr std::size_t kMaxMessageBody = 65535;

    void WriteByte(std::uint8_t value) { _buffer.push_back(value); }
    void WriteBool(bool value) { WriteByte(value ? 1 : 0); }
    void WriteUInt16(std::uint16_t value);
    void WritePackedUInt32(std::uint32_t value);
    // An int argument: the packed form of its bits.
    void WriteInt(std::int32_t value) { WritePackedUInt32(static_cast<std::uint32_t>(value)); }
    void WriteString(std::optional<std::string_view> text);
    void WriteStringArray(std::optional<std::span<const std::string>> texts);
    void WriteBytes(std::span<const std::uint8_t> bytes);

    // Begins a message at the end of the buffer: length 0 for now, then the type.
    void StartMessage(LegacyMessageType type);
    // Sets the started message's length to the bytes after its first four.
    void FinishMessage();

    std::span<const std::uint8_t> Data() const { return _buffer; }
    std::size_t Size() const { return _buffer.size(); }
    void Reset();

private:
    std::vector<std::uint8_t> _buffer;
    std::optional<std::size_t> _messageStart;
};

} // namespace orvane
