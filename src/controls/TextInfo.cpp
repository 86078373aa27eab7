#include "controls/TextInfo.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>
#include <vector>

namespace orvane {
namespace {

bool IsLetter(UChar32 c) {
    switch (u_charType(c)) {
    case U_UPPERCASE_LETTER:
    case U_LOWERCASE_LETTER:
    case U_TITLECASE_LETTER:
    case U_MODIFIER_LETTER:
    case U_OTHER_LETTER:
        return true;
    default:
        return false;
    }
}

bool IsApostrophe(UChar32 c) {
    return c == 0x27 || c == 0x2019;
}

// Characters that end a word: separators, controls and formats, punctuation, symbols.
bool EndsWord(UChar32 c) {
    if (IsApostrophe(c))
        return false;
    switch (u_charType(c)) {
    case U_SPACE_SEPARATOR:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:
    case U_CONNECTOR_PUNCTUATION:
    case U_DASH_PUNCTUATION:
    case U_START_PUNCTUATION:
    case U_END_PUNCTUATION:
    case U_INITIAL_PUNCTUATION:
    case U_FINAL_PUNCTUATION:
    case U_OTHER_PUNCTUATION:
    case U_MATH_SYMBOL:
    case U_CURRENCY_SYMBOL:
    case U_MODIFIER_SYMBOL:
    case U_OTHER_SYMBOL:
        return true;
    default:
        return false;
    }
}

std::vector<UChar32> Decode(std::string_view text) {
    std::vector<UChar32> codePoints;
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    for (int32_t i = 0; i < length;) {
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        codePoints.push_back(c < 0 ? 0xFFFD : c);
    }
    return codePoints;
}

void Append(std::string& out, UChar32 c) {
    uint8_t buffer[U8_MAX_LENGTH];
    int32_t length = 0;
    U8_APPEND_UNSAFE(buffer, length, c); // c is a valid code point: decoded or case-mapped
    out.append(reinterpret_cast<const char*>(buffer), static_cast<size_t>(length));
}

} // namespace

std::string TextInfo::ToTitleCase(std::string_view text) const {
    const std::vector<UChar32> codePoints = Decode(text);
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < codePoints.size()) {
        if (!IsLetter(codePoints[i])) {
            Append(out, codePoints[i++]);
            continue;
        }
        size_t end = i + 1;
        bool hasLowerCase = u_charType(codePoints[i]) == U_LOWERCASE_LETTER;
        while (end < codePoints.size() && !EndsWord(codePoints[end])) {
            hasLowerCase = hasLowerCase || u_charType(codePoints[end]) == U_LOWERCASE_LETTER;
            ++end;
        }
        Append(out, u_totitle(codePoints[i]));
        bool afterApostrophe = false;
        for (size_t j = i + 1; j < end; ++j) {
            const UChar32 c = codePoints[j];
            afterApostrophe = afterApostrophe || IsApostrophe(c);
            Append(out, afterApostrophe || hasLowerCase ? u_tolower(c) : c);
        }
        i = end;
    }
    return out;
}

std::string TextInfo::ToLower(std::string_view text) const {
    std::string out;
    out.reserve(text.size());
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    for (int32_t i = 0; i < length;) {
        if (bytes[i] < 0x80) { // ASCII needs no table
            const char c = text[static_cast<size_t>(i++)];
            out.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
            continue;
        }
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        Append(out, c < 0 ? 0xFFFD : u_tolower(c));
    }
    return out;
}

} // namespace orvane
