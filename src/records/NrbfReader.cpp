/*
 * Turns payload bytes into numbers, characters and text views, moving one cursor forward. Each
 * read first checks that enough bytes remain, then takes them and advances. Strings come here when
 * the inline fast path declines them: the length prefix is decoded, compared with what is left,
 * and the text is checked as UTF-8. Failures all end in Fail, which throws, so no read returns a
 * partial result.
 */
#include "records/NrbfReader.h"

#include "records/PayloadError.h"

namespace orvane {

void NrbfReader::Fail(std::size_t offset, const std::string& message) {
    throw PayloadError(offset, message);
}

void NrbfReader::InvalidUtf8(std::string_view text, std::size_t offset) {
    // ValidPrefix counts the good bytes before the fault, so the sum is the payload offset of the
    // first bad byte.
    Fail(offset + Utf8::ValidPrefix(text), "invalid UTF-8");
}

void NrbfReader::Truncated(std::size_t size) const {
    Fail(_at, "truncated payload: " + std::to_string(size) + " bytes needed, " + std::to_string(Remaining()) +
                  " remain,");
}

std::uint64_t NrbfReader::ReadFixed(std::size_t size) {
    Need(size);
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < size; ++i)
        value |= std::uint64_t{_bytes[_at + i]} << (8 * i);
    _at += size;
    return value;
}

// Seven bits per byte, lowest group first, with the high bit meaning that more follow: AC 02 gives
// 0x2C + (2 << 7) = 300.
std::uint32_t NrbfReader::ReadLengthPrefix() {
    const std::size_t start = _at;
    std::uint32_t length = 0;
    for (int shift = 0; shift < 35; shift += 7) {
        const std::uint8_t byte = ReadByte();
        // The fifth byte supplies bits 28 to 30 only. A value above 0x07 would set bit 31 or
        // higher, or announce a sixth byte.
        if (shift == 28 && byte > 0x07)
            Fail(start, "string length does not fit 31 bits");
        length |= std::uint32_t{byte & 0x7Fu} << shift;
        if ((byte & 0x80) == 0)
            return length;
    }
    Fail(start, "string length longer than five bytes");
}

std::string_view NrbfReader::ReadLongString() {
    const std::size_t start = _at;
    const std::uint32_t length = ReadLengthPrefix();
    // Checked here rather than left to ReadSpan, so that the error names the string's prefix and
    // not the start of its text.
    if (length > Remaining())
        Fail(start, "string of " + std::to_string(length) + " bytes runs past the end of the payload");
    const std::size_t textOffset = _at;
    const auto bytes = ReadSpan(length);
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    RequireUtf8(text, textOffset);
    return text;
}

std::uint32_t NrbfReader::ReadCount(std::string_view what, std::size_t minBytesEach) {
    const std::size_t start = _at;
    const std::int32_t count = ReadInt32();
    if (count < 0)
        Fail(start, "negative " + std::string(what) + " " + std::to_string(count));
    // The product is taken in 64 bits, since a large count times the item size could wrap in 32
    // and pass the check.
    if (static_cast<std::uint64_t>(count) * minBytesEach > Remaining())
        Fail(start, std::string(what) + " " + std::to_string(count) + " is more than the remaining " +
                        std::to_string(Remaining()) + " bytes can hold");
    return static_cast<std::uint32_t>(count);
}

std::uint64_t NrbfReader::ReadUtf8Char() {
    Need(1);
    const std::uint8_t lead = _bytes[_at];
    // A stray continuation byte (0x80 to 0xBF) counts as a two-byte lead here; RequireUtf8 then
    // rejects it.
    const std::size_t size = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    Need(size);
    const std::string_view sequence(reinterpret_cast<const char*>(_bytes.data() + _at), size);
    RequireUtf8(sequence, _at);
    _at += size;
    if (size == 1)
        return lead;
    // The mask keeps the lead's payload bits: 0x1F, 0x0F or 0x07 for two, three or four bytes. E2
    // 82 AC starts with 2, then becomes 0x82 and finally 0x20AC.
    std::uint64_t codePoint = lead & (0x7Fu >> size);
    for (std::size_t i = 1; i < size; ++i)
        codePoint = (codePoint << 6) | (static_cast<std::uint8_t>(sequence[i]) & 0x3Fu);
    return codePoint;
}

std::uint64_t NrbfReader::ReadPrimitive(NrbfPrimitiveType type) {
    switch (type) {
    case NrbfPrimitiveType::Boolean:
    case NrbfPrimitiveType::Byte:
        return ReadFixed(1);
    case NrbfPrimitiveType::SByte:
        // The signed cast before widening copies the sign into the upper bits: FF becomes 64 one
        // bits, so casting back to a signed type gives -1.
        return static_cast<std::uint64_t>(static_cast<std::int8_t>(ReadFixed(1)));
    case NrbfPrimitiveType::Int16:
        return static_cast<std::uint64_t>(static_cast<std::int16_t>(ReadFixed(2)));
    case NrbfPrimitiveType::UInt16:
        return ReadFixed(2);
    case NrbfPrimitiveType::Int32:
        return static_cast<std::uint64_t>(static_cast<std::int32_t>(ReadFixed(4)));
    case NrbfPrimitiveType::UInt32:
    case NrbfPrimitiveType::Single:
        return ReadFixed(4);
    case NrbfPrimitiveType::Int64:
    case NrbfPrimitiveType::UInt64:
    case NrbfPrimitiveType::Double:
    case NrbfPrimitiveType::TimeSpan:
    case NrbfPrimitiveType::DateTime:
        return ReadFixed(8);
    case NrbfPrimitiveType::Char:
        return ReadUtf8Char();
    case NrbfPrimitiveType::Decimal:
        // A decimal is stored as a string, so reading it moves the cursor past the text and checks
        // its UTF-8, but not that it is a number.
        ReadString();
        return 0;
    default:
        Fail(_at, "invalid primitive type " + std::to_string(static_cast<int>(type)));
    }
}

NrbfPrimitiveType NrbfReader::ReadPrimitiveType() {
    const std::size_t start = _at;
    const std::uint8_t code = ReadByte();
    const auto type = static_cast<NrbfPrimitiveType>(code);
    if (code == 0 || code == 4 || code > static_cast<std::uint8_t>(NrbfPrimitiveType::UInt64))
        Fail(start, "invalid primitive type " + std::to_string(code));
    return type;
}

std::size_t NrbfReader::FixedSize(NrbfPrimitiveType type) {
    switch (type) {
    case NrbfPrimitiveType::Boolean:
    case NrbfPrimitiveType::Byte:
    case NrbfPrimitiveType::SByte:
        return 1;
    case NrbfPrimitiveType::Int16:
    case NrbfPrimitiveType::UInt16:
        return 2;
    case NrbfPrimitiveType::Int32:
    case NrbfPrimitiveType::UInt32:
    case NrbfPrimitiveType::Single:
        return 4;
    case NrbfPrimitiveType::Int64:
    case NrbfPrimitiveType::UInt64:
    case NrbfPrimitiveType::Double:
    case NrbfPrimitiveType::TimeSpan:
    case NrbfPrimitiveType::DateTime:
        return 8;
    default:
        return 0;
    }
}

} // namespace orvane
