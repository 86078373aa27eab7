/*
 * Yields a label's styled runs or its visible string, using RichText only when supportRichText is
 * on; empty text yields no runs.
 */
#include "platform/ui/Text.h"

namespace orvane {

std::vector<TextRun> Text::Runs() const {
    const TextStyle base{.color = color, .size = fontSize};
    if (!supportRichText)
        return text.empty() ? std::vector<TextRun>{} : std::vector<TextRun>{{text, base}};
    return RichText::Parse(text, base);
}

std::string Text::ShownText() const {
    return supportRichText ? RichText::Strip(text) : text;
}

} // namespace orvane
