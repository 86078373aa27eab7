/*
 * Computes call ids by joining class, kind and call name into one text and hashing its UTF-16 code
 * units.
 */
#include "platform/legacynet/LegacyCallId.h"

#include "platform/legacynet/Utf16CodeUnits.h"

#include <string>

namespace orvane {

std::int32_t LegacyCallId::Hash(std::string_view utf8) {
    std::uint32_t h = 0;
    // Unsigned arithmetic wraps, where signed overflow would be undefined. "AB" gives 65 × 31 + 66
    // = 2081.
    ForEachUtf16CodeUnit(utf8, [&](char16_t unit) { h = h * 31u + unit; });
    return static_cast<std::int32_t>(h);
}

std::int32_t LegacyCallId::Of(std::string_view className, LegacyCallKind kind, std::string_view callName) {
    std::string text(className);
    text += kind == LegacyCallKind::Command ? ":Cmd:" : ":Rpc:";
    text += callName;
    return Hash(text);
}

} // namespace orvane
