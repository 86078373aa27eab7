#pragma once

#include "platform/ui/Geometry.h"
#include "platform/ui/RichText.h"
#include "platform/ui/Text.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace orvane {

// Font metrics in canvas units, for laying text out without knowing how it is drawn.
class TextMeasure {
public:
    virtual ~TextMeasure() = default;
    virtual float Advance(const TextStyle& style, char32_t codePoint) const = 0;
    virtual float LineHeight(const TextStyle& style) const = 0;
    // From a line's top to its baseline.
    virtual float Ascent(const TextStyle& style) const = 0;
};

// A stretch of one run placed on a line: bytes [begin, end) of runs[run].text, drawn from `at`
// (canvas units from the box's top-left corner, y down; the top of the run's own line box, so
// that runs of different sizes share the line's baseline).
struct TextPiece {
    uint32_t run = 0;
    uint32_t begin = 0;
    uint32_t end = 0;
    Vector2 at;
};

// Lays styled runs out in a box the way labels show: lines break at spaces to stay within the
// box's width (a word longer than a line stays whole and overflows), "\n" starts a new line,
// spaces at a wrap are dropped, and the block is aligned in the box by `alignment` (it may
// overflow the box's height). Layout allocates only while its buffers grow.
//
//   layout.Build(label.Runs(), rect.size(), label.alignment, fonts);
//   for (const TextPiece& piece : layout.pieces()) ...
class TextLayout {
public:
    void Build(std::span<const TextRun> runs, Vector2 box, TextAnchor alignment, const TextMeasure& measure);

    std::span<const TextPiece> pieces() const { return _pieces; }
    size_t lineCount() const { return _lines.size(); }
    // Width of the widest line and the height of all lines.
    Vector2 size() const { return _size; }

    // Decodes the UTF-8 character at `at` and moves past it; a malformed byte reads as U+FFFD.
    static char32_t NextCodePoint(std::string_view text, size_t& at);

private:
    struct Fragment {
        uint32_t run;
        uint32_t begin;
        uint32_t end;
        float width;
    };
    struct Line {
        size_t firstPiece;
        float width;
        float height;
        float ascent;
    };

    void FlushWord();
    void EndLine();

    // State of one Build.
    std::span<const TextRun> _runs;
    const TextMeasure* _measure = nullptr;
    float _maxWidth = 0;
    float _x = 0;
    float _pendingSpace = 0;
    const TextStyle* _lineStyle = nullptr;
    size_t _lineStart = 0;

    std::vector<Fragment> _word;
    std::vector<TextPiece> _pieces;
    std::vector<float> _pieceX;
    std::vector<Line> _lines;
    Vector2 _size;
};

} // namespace orvane
