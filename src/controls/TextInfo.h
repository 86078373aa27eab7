#pragma once

#include <string>
#include <string_view>

namespace orvane {

// The text-casing rules of the culture "en-US": title-casing of response labels.
//
// A letter starts a word and is written in title case. The word runs on over letters, digits,
// combining marks and apostrophes (U+0027 and U+2019), and ends at a space, line break, control or
// format character, punctuation other than the apostrophe, or symbol, which is copied unchanged.
// The letters after the first are lower-cased when the word has a lower-case letter (an acronym
// keeps its capitals); whatever follows an apostrophe is lower-cased ("can't"). Non-letters
// outside words are copied unchanged. Input and output are UTF-8; malformed bytes are copied
// through as U+FFFD.
class TextInfo {
public:
    std::string ToTitleCase(std::string_view text) const;
    // Every letter in lower case (simple case mapping, one code point for one), as the board
    // compares model names, response keys and patient names.
    std::string ToLower(std::string_view text) const;
};

} // namespace orvane
