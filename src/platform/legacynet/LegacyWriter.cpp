/*
 * Appends encoded values to one growing buffer that can hold several messages in a row.
 * StartMessage reserves a four-byte header and remembers where it begins; the Write calls add the
 * body, and FinishMessage goes back to fill in the length or cuts the message off again.
 */
#include "platform/legacynet/LegacyWriter.h"

#include "platform/legacynet/LegacyWriteError.h"
#include "platform/legacynet/Utf16CodeUnits.h"

#include <cassert>

namespace orvane {

namespace {

// Serves only the error text: the limit counts bytes, the message UTF-16 units. A text of 16384
// two-byte characters breaks the limit with 32768 bytes and is reported as 16384.
std::size_t LengthInCharacters(std::string_view utf8) {
    std::size_t units = 0;
    ForEachUtf16CodeUnit(utf8, [&](char16_t) { ++units; });
    return units;
}

void CheckString(std::string_view text) {
    if (text.size() > LegacyWriter::kMaxStringBytes)
        throw LegacyWriteError("Serialize(string) too long: " + std::to_string(LengthInCharacters(text)));
}

} // namespace

void LegacyWriter::WriteUInt16(std::uint16_t value) {
    _buffer.push_back(static_cast<std::uint8_t>(value));
    _buffer.push_back(static_cast<std::uint8_t>(value >> 8));
}

void LegacyWriter::WritePackedUInt32(std::uint32_t value) {
    if (value <= 240) {
        WriteByte(static_cast<std::uint8_t>(value));
    } else if (value <= 2287) {
        // The first byte carries the high part: 241 gives 241 and 1, and 2287 gives 248 and 255.
        // That leaves 249 to 251 free to mark the longer forms.
        WriteByte(static_cast<std::uint8_t>(241 + (value - 240) / 256));
        WriteByte(static_cast<std::uint8_t>((value - 240) % 256));
    } else if (value <= 67823) {
        WriteByte(249);
        WriteByte(static_cast<std::uint8_t>((value - 2288) / 256));
        WriteByte(static_cast<std::uint8_t>((value - 2288) % 256));
    } else if (value <= 16777215) {
        WriteByte(250);
        for (int shift = 0; shift < 24; shift += 8)
            WriteByte(static_cast<std::uint8_t>(value >> shift));
    } else {
        // Negative values from WriteInt end up here: -1 takes five bytes, 251 and four times 255.
        WriteByte(251);
        for (int shift = 0; shift < 32; shift += 8)
            WriteByte(static_cast<std::uint8_t>(value >> shift));
    }
}

void LegacyWriter::WriteString(std::optional<std::string_view> text) {
    if (!text) {
        // An empty string gives the same two zero bytes, so the two look alike on the wire.
        WriteUInt16(0);
        return;
    }
    CheckString(*text);
    WriteUInt16(static_cast<std::uint16_t>(text->size()));
    WriteBytes(std::span(reinterpret_cast<const std::uint8_t*>(text->data()), text->size()));
}

void LegacyWriter::WriteStringArray(std::optional<std::span<const std::string>> texts) {
    if (!texts) {
        WriteUInt16(0);
        return;
    }
    if (texts->size() > kMaxArrayElements)
        throw LegacyWriteError("string array of " + std::to_string(texts->size()) +
                               " elements is too long (at most " + std::to_string(kMaxArrayElements) + ")");
    // Every element is checked before the count goes out, so a long string late in the array
    // cannot leave half an array in the buffer.
    for (const std::string& text : *texts)
        CheckString(text);
    WriteUInt16(static_cast<std::uint16_t>(texts->size()));
    for (const std::string& text : *texts)
        WriteString(text);
}

void LegacyWriter::WriteBytes(std::span<const std::uint8_t> bytes) {
    _buffer.insert(_buffer.end(), bytes.begin(), bytes.end());
}

void LegacyWriter::StartMessage(LegacyMessageType type) {
    assert(!_messageStart && "FinishMessage the previous message first");
    _messageStart = _buffer.size();
    WriteUInt16(0);
    WriteUInt16(static_cast<std::uint16_t>(type));
}

void LegacyWriter::FinishMessage() {
    assert(_messageStart && "StartMessage first");
    const std::size_t start = *_messageStart;
    // The four bytes are the length and type fields. A body of 300 bytes is stored as 44, 1.
    const std::size_t body = _buffer.size() - start - 4;
    // Cleared before the size check, so that the writer can start another message after the throw.
    _messageStart.reset();
    if (body > kMaxMessageBody) {
        // Removes the header and body of this message only; messages finished earlier stay in the
        // buffer.
        _buffer.resize(start);
        throw LegacyWriteError("message of " + std::to_string(body) + " bytes is too long (at most " +
                               std::to_string(kMaxMessageBody) + ")");
    }
    _buffer[start] = static_cast<std::uint8_t>(body);
    _buffer[start + 1] = static_cast<std::uint8_t>(body >> 8);
}

void LegacyWriter::Reset() {
    _buffer.clear();
    _messageStart.reset();
}

} // namespace orvane
