#pragma once

#include "records/NrbfTypes.h"
#include "records/Utf8.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

// A bounds-checked little-endian cursor over a payload. Every read checks the bytes that remain
// and throws PayloadError naming the offset; counts are checked against the remaining bytes
// before anyone allocates for them; strings and chars must be valid UTF-8, as a .NET reader
// requires.
namespace orvane {

static_assert(std::endian::native == std::endian::little, "the payload's integers are read in place");

class NrbfReader {
public:
    explicit NrbfReader(std::span<const std::uint8_t> bytes) : _bytes(bytes) {}

    std::size_t Offset() const { return _at; }
    std::size_t Remaining() const { return _bytes.size() - _at; }

    // The next byte, not consumed; there must be one.
    std::uint8_t PeekByte() const { return _bytes[_at]; }
    std::uint8_t ReadByte() {
        Need(1);
        return _bytes[_at++];
    }
    std::int32_t ReadInt32() {
        Need(4);
        std::uint32_t value; // the payload is little-endian, like every host we build for
        std::memcpy(&value, _bytes.data() + _at, 4);
        _at += 4;
        return static_cast<std::int32_t>(value);
    }
    // An unsigned little-endian value of 1 to 8 bytes.
    std::uint64_t ReadFixed(std::size_t size);
    std::span<const std::uint8_t> ReadSpan(std::size_t size) {
        Need(size);
        const auto span = _bytes.subspan(_at, size);
        _at += size;
        return span;
    }
    // A length-prefixed string: its UTF-8 bytes, checked and viewed in place.
    std::string_view ReadString() {
        // Fast path: a length below 128 in one byte, and the text within the payload.
        if (_at < _bytes.size() && _bytes[_at] < 0x80 && _bytes[_at] < _bytes.size() - _at) {
            const std::size_t length = _bytes[_at];
            const std::string_view text(reinterpret_cast<const char*>(_bytes.data() + _at + 1), length);
            RequireUtf8(text, _at + 1);
            _at += 1 + length;
            return text;
        }
        return ReadLongString();
    }
    // A non-negative count of items that take at least `minBytesEach` bytes each.
    std::uint32_t ReadCount(std::string_view what, std::size_t minBytesEach);
    // One primitive value as 64 bits (integers sign- or zero-extended, floats as their bits, a
    // char as its code point; a decimal is checked and skipped, its value kept as 0).
    std::uint64_t ReadPrimitive(NrbfPrimitiveType type);
    // A primitive type byte that names a value type (not Null or String).
    NrbfPrimitiveType ReadPrimitiveType();
    // Bytes of one value of `type`; 0 for the variable-size char and decimal.
    static std::size_t FixedSize(NrbfPrimitiveType type);

    [[noreturn]] static void Fail(std::size_t offset, const std::string& message);
    // Fails at the first byte of `text` (which starts at `offset`) that is not valid UTF-8.
    static void RequireUtf8(std::string_view text, std::size_t offset) {
        if (!Utf8::IsValid(text))
            InvalidUtf8(text, offset);
    }

private:
    void Need(std::size_t size) const {
        if (size > Remaining())
            Truncated(size);
    }
    [[noreturn]] void Truncated(std::size_t size) const;
    [[noreturn]] static void InvalidUtf8(std::string_view text, std::size_t offset);
    std::uint32_t ReadLengthPrefix();
    std::string_view ReadLongString();
    std::uint64_t ReadUtf8Char();

    std::span<const std::uint8_t> _bytes;
    std::size_t _at = 0;
};

} // namespace orvane
