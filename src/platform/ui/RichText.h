#pragma once

#include "platform/ui/Geometry.h"

#include <string>
#include <string_view>
#include <vector>

namespace orvane {

struct TextStyle {
    bool bold = false;
    bool italic = false;
    Color color;
    float size = 14;
    friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

// A stretch of shown text in one style.
struct TextRun {
    std::string text;
    TextStyle style;
    friend bool operator==(const TextRun&, const TextRun&) = default;
};

// Splits rich text into styled runs. Tags, lower case: <b>, <i>, <color=#RRGGBB>, <color=#RRGGBBAA>,
// <color=NAME> (the usual named colours: red, white, ...), <size=N>, each closed by </b>, </i>,
// </color>, </size>. A tag counts only when it is well formed and properly nested with its
// closing tag; any other text in angle brackets (unknown tags, bad values, a tag left open, a
// closing tag with no opener) is shown as it stands, as rich-text labels usually do.
//
//   RichText::Parse("<b>Searching</b> now", style)  ->  {"Searching", bold}, {" now", plain}
class RichText {
public:
    static std::vector<TextRun> Parse(std::string_view source, const TextStyle& base);
    // The text with its markup removed.
    static std::string Strip(std::string_view source);
};

} // namespace orvane
