/*
 * Splits styled runs into words, packs the words into lines, then positions the lines in the box.
 * Build collects the current word as fragments, one for each run it touches; FlushWord moves a
 * finished word into _pieces, calling EndLine first when it doesn't fit, and EndLine records the
 * line's measurements. Final positions need the size of the whole block, so x offsets wait in
 * _pieceX, index for index with _pieces, until Build's last pass.
 */
#include "app/render/TextLayout.h"

#include <algorithm>
#include <limits>

namespace orvane {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Fractions of the free space left of / above the text for each alignment.
Vector2 AlignmentFractions(TextAnchor alignment) {
    switch (alignment) {
    case TextAnchor::UpperLeft:
        return {0, 0};
    case TextAnchor::UpperCenter:
        return {0.5f, 0};
    case TextAnchor::UpperRight:
        return {1, 0};
    case TextAnchor::MiddleLeft:
        return {0, 0.5f};
    case TextAnchor::MiddleCenter:
        return {0.5f, 0.5f};
    case TextAnchor::MiddleRight:
        return {1, 0.5f};
    case TextAnchor::LowerLeft:
        return {0, 1};
    case TextAnchor::LowerCenter:
        return {0.5f, 1};
    case TextAnchor::LowerRight:
        return {1, 1};
    }
    return {0, 0};
}

} // namespace

// Needs at < text.size(), since the lead byte is read unchecked. At least one byte is consumed on
// each call, so a decoding loop ends even on malformed text.
char32_t TextLayout::NextCodePoint(std::string_view text, size_t& at) {
    const auto lead = static_cast<unsigned char>(text[at++]);
    if (lead < 0x80)
        return lead;
    int length = 0;
    char32_t value = 0;
    if ((lead & 0xE0) == 0xC0)
        length = 1, value = lead & 0x1F;
    else if ((lead & 0xF0) == 0xE0)
        length = 2, value = lead & 0x0F;
    else if ((lead & 0xF8) == 0xF0)
        length = 3, value = lead & 0x07;
    else
        return kReplacement;
    for (int i = 0; i < length; ++i) {
        // The offending byte is not consumed: E2 82 41 gives one U+FFFD, and the next call reads
        // the 'A'.
        if (at >= text.size() || (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80)
            return kReplacement;
        value = (value << 6) | (static_cast<unsigned char>(text[at++]) & 0x3F);
    }
    // Indexed by the number of continuation bytes, this rejects overlong forms: C0 AF decodes to
    // 0x2F, below 0x80, and becomes U+FFFD.
    const char32_t smallest[] = {0, 0x80, 0x800, 0x10000};
    if (value < smallest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return kReplacement;
    return value;
}

void TextLayout::Build(std::span<const TextRun> runs, Vector2 box, TextAnchor alignment,
                       const TextMeasure& measure) {
    _runs = runs;
    _measure = &measure;
    // A box without a positive width never wraps; its lines are aligned against the widest one
    // instead.
    _maxWidth = box.x > 0 ? box.x : std::numeric_limits<float>::infinity();
    _x = 0;
    _pendingSpace = 0;
    _lineStyle = runs.empty() ? nullptr : &runs.front().style;
    _lineStart = 0;
    _word.clear();
    _pieces.clear();
    _pieceX.clear();
    _lines.clear();

    for (uint32_t r = 0; r < runs.size(); ++r) {
        const std::string_view text = runs[r].text;
        const TextStyle& style = runs[r].style;
        size_t at = 0;
        uint32_t fragmentStart = 0;
        float fragmentWidth = 0;
        const auto closeFragment = [&](size_t end) {
            if (end > fragmentStart)
                _word.push_back({r, fragmentStart, static_cast<uint32_t>(end), fragmentWidth});
            fragmentWidth = 0;
        };
        while (at < text.size()) {
            const size_t start = at;
            const char32_t codePoint = NextCodePoint(text, at);
            if (codePoint == ' ' || codePoint == '\t' || codePoint == '\n') {
                closeFragment(start);
                FlushWord();
                if (codePoint == '\n') {
                    // An empty line has no pieces to measure, so it takes its height from the run
                    // holding this newline, as does an empty line after it that ends the text.
                    _lineStyle = &style;
                    EndLine();
                } else {
                    _pendingSpace += measure.Advance(style, ' ');
                }
                fragmentStart = static_cast<uint32_t>(at);
            } else {
                fragmentWidth += measure.Advance(style, codePoint);
            }
        }
        closeFragment(text.size()); // a word may go on in the next run
    }
    FlushWord();
    // The last line has no newline to end it. Text ending in "\n" therefore gets one more, empty
    // line, while no runs give no lines.
    if (!_runs.empty())
        EndLine();

    // Align the block in the box, then each line within the block's width.
    float height = 0;
    float width = 0;
    for (const Line& line : _lines) {
        height += line.height;
        width = std::max(width, line.width);
    }
    _size = {width, height};
    const Vector2 fractions = AlignmentFractions(alignment);
    const float lineBox = box.x > 0 ? box.x : width;
    // Negative when the text is taller than the box: height 140 in a box of 100, centred, starts
    // at -20.
    float top = (box.y - height) * fractions.y;
    for (size_t l = 0; l < _lines.size(); ++l) {
        const Line& line = _lines[l];
        const size_t end = l + 1 < _lines.size() ? _lines[l + 1].firstPiece : _pieces.size();
        const float left = (lineBox - line.width) * fractions.x;
        for (size_t p = line.firstPiece; p < end; ++p) {
            TextPiece& piece = _pieces[p];
            const float ascent = measure.Ascent(_runs[piece.run].style);
            // Lowers smaller text onto the shared baseline: with a line ascent of 30, a piece of
            // ascent 20 sits 10 lower.
            piece.at = {left + _pieceX[p], top + line.ascent - ascent};
        }
        top += line.height;
    }
}

void TextLayout::FlushWord() {
    if (_word.empty())
        return;
    float wordWidth = 0;
    for (const Fragment& fragment : _word)
        wordWidth += fragment.width;
    const bool lineHasText = _pieces.size() > _lineStart;
    // With a limit of 100, _x 60, a space of 10 and a word of 35 make 105, so the word wraps and
    // EndLine discards the space. A line without text takes the word whatever its width, keeping
    // any leading spaces.
    if (lineHasText && _x + _pendingSpace + wordWidth > _maxWidth) {
        EndLine();
    } else {
        _x += _pendingSpace;
    }
    _pendingSpace = 0;
    for (const Fragment& fragment : _word) {
        _pieces.push_back({fragment.run, fragment.begin, fragment.end, {}});
        _pieceX.push_back(_x);
        _x += fragment.width;
    }
    _word.clear();
}

void TextLayout::EndLine() {
    Line line{_lineStart, _x, 0, 0};
    if (_pieces.size() == _lineStart) {
        if (_lineStyle) {
            line.height = _measure->LineHeight(*_lineStyle);
            line.ascent = _measure->Ascent(*_lineStyle);
        }
    } else {
        for (size_t p = _lineStart; p < _pieces.size(); ++p) {
            const TextStyle& style = _runs[_pieces[p].run].style;
            // Height and ascent are maximised separately, so they may come from different runs.
            line.height = std::max(line.height, _measure->LineHeight(style));
            line.ascent = std::max(line.ascent, _measure->Ascent(style));
        }
    }
    _lines.push_back(line);
    _lineStart = _pieces.size();
    _x = 0;
    _pendingSpace = 0;
}

} // namespace orvane
