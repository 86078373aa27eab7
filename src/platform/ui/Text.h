#pragma once

#include "platform/ui/Graphic.h"
#include "platform/ui/RichText.h"

#include <cstdint>
#include <string>
#include <vector>

namespace orvane {

// Where text sits in its rectangle. One byte, which keeps a Text a small block of memory.
enum class TextAnchor : uint8_t {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

// A label: plain text, or rich text with <b>, <i>, <color=...> and <size=...> (see RichText).
// `color` (from Graphic) and `fontSize` are the style of unmarked text.
//
//   label->text = "<b>Searching for Orvane Controller...</b>";
//   label->ShownText();  // "Searching for Orvane Controller..."
class Text final : public Graphic {
public:
    std::string text;
    float fontSize = 14;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool supportRichText = true;

    // The styled runs to draw; with rich text off, the whole text in the base style.
    std::vector<TextRun> Runs() const;
    // The text as the user sees it, markup removed.
    std::string ShownText() const;
};

} // namespace orvane
