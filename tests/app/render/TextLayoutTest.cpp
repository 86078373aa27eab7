/*
 * Lays out short runs with made-up font metrics, so that each expected position can be worked out
 * by hand, and decodes UTF-8 byte strings one code point at a time. The layout tests build styled
 * runs, pass them with a box and an anchor to Build, and read back pieces that refer to the runs
 * by index and byte range. The same runs must therefore be at hand when the pieces are turned into
 * text.
 */
#include "app/render/TextLayout.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace orvane {
namespace {

// Every character is half the size wide, lines are the size high, the baseline 0.8 down.
class FixedMeasure final : public TextMeasure {
public:
    // The character and the bold flag are ignored, so x is a plain count: at size 10 each
    // character takes 5, and in "ab cd" the "cd" starts after three characters, at 15.
    float Advance(const TextStyle& style, char32_t) const override { return style.size / 2; }
    float LineHeight(const TextStyle& style) const override { return style.size; }
    float Ascent(const TextStyle& style) const override { return style.size * 0.8f; }
};

TextRun Styled(std::string text, float size = 10, bool bold = false) {
    return {std::move(text), TextStyle{.bold = bold, .italic = false, .color = {}, .size = size}};
}

// Each piece as "text@x,y".
std::vector<std::string> Placed(const TextLayout& layout, const std::vector<TextRun>& runs) {
    std::vector<std::string> placed;
    for (const TextPiece& piece : layout.pieces()) {
        // A piece's begin and end are byte offsets into its own run, not into the joined text.
        const std::string text = runs[piece.run].text.substr(piece.begin, piece.end - piece.begin);
        // The casts cut fractions off: a 20 wide line centred in 25 starts at 2.5 and reads as 2.
        placed.push_back(text + "@" + std::to_string(static_cast<int>(piece.at.x)) + "," +
                         std::to_string(static_cast<int>(piece.at.y)));
    }
    return placed;
}

// Spaces yield no piece of their own but still move what follows. In the mixed-size case the size
// 20 run puts the baseline at 16, and the size 10 run, with an ascent of 8, starts at 16 - 8 = 8.
TEST(TextLayout, WrapsAlignsAndKeepsBaselines) {
    struct Case {
        const char* what;
        std::vector<TextRun> runs;
        Vector2 box;
        TextAnchor alignment;
        std::vector<std::string> placed;
    } cases[] = {
        {"fits on one line", {Styled("ab cd")}, {100, 50}, TextAnchor::UpperLeft, {"ab@0,0", "cd@15,0"}},
        {"wraps at the space, drops it",
         {Styled("ab cd")},
         {20, 50},
         TextAnchor::UpperLeft,
         {"ab@0,0", "cd@0,10"}},
        {"newline starts a line, empty line keeps its height",
         {Styled("ab\n\ncd")},
         {100, 50},
         TextAnchor::UpperLeft,
         {"ab@0,0", "cd@0,20"}},
        {"long word overflows whole",
         {Styled("abcdefgh")},
         {20, 50},
         TextAnchor::UpperLeft,
         {"abcdefgh@0,0"}},
        {"centred both ways", {Styled("ab")}, {30, 30}, TextAnchor::MiddleCenter, {"ab@10,10"}},
        {"lower right", {Styled("ab")}, {30, 30}, TextAnchor::LowerRight, {"ab@20,20"}},
        {"centred lines each",
         {Styled("abcd ab")},
         {25, 50},
         TextAnchor::UpperCenter,
         {"abcd@2,0", "ab@7,10"}},
        {"a word across runs does not break between them",
         {Styled("xx "), Styled("ab", 10, true), Styled("cd")},
         {30, 50},
         TextAnchor::UpperLeft,
         {"xx@0,0", "ab@0,10", "cd@10,10"}},
        {"a larger run lowers the smaller one onto the shared baseline",
         {Styled("a "), Styled("B", 20)},
         {100, 50},
         TextAnchor::UpperLeft,
         {"a@0,8", "B@10,0"}},
        {"leading spaces of the first line stay",
         {Styled("  ab")},
         {100, 50},
         TextAnchor::UpperLeft,
         {"ab@10,0"}},
    };
    const FixedMeasure measure;
    TextLayout layout; // reused: nothing of one layout leaks into the next
    for (const Case& c : cases) {
        layout.Build(c.runs, c.box, c.alignment, measure);
        EXPECT_EQ(Placed(layout, c.runs), c.placed) << c.what;
    }
}

TEST(TextLayout, ReportsItsSize) {
    const FixedMeasure measure;
    TextLayout layout;
    const std::vector<TextRun> runs{Styled("abcd ab")};
    // The box is 0 high, yet both lines are kept: height does not limit the layout. The width is
    // that of the widest line, "abcd" at 4 * 5 = 20, not the box's 25.
    layout.Build(runs, {25, 0}, TextAnchor::UpperLeft, measure);
    EXPECT_EQ(layout.lineCount(), 2u);
    EXPECT_EQ(layout.size(), (Vector2{20, 20}));
    // Building from no runs on the used layout must clear the earlier lines and pieces.
    layout.Build({}, {25, 0}, TextAnchor::UpperLeft, measure);
    EXPECT_EQ(layout.lineCount(), 0u);
    EXPECT_TRUE(layout.pieces().empty());
}

TEST(TextLayout, DecodesUtf8AndReplacesMalformedBytes) {
    struct Case {
        std::string bytes;
        std::vector<char32_t> decoded;
    } cases[] = {
        {"a\xC3\xA9", {'a', 0xE9}},
        {"\xE2\x80\xA6", {0x2026}},
        {"\xF0\x9F\x98\x80", {0x1F600}},
        {"\xC3", {0xFFFD}},         // cut short
        {"\xC0\xAF", {0xFFFD}},     // overlong
        {"\xED\xA0\x80", {0xFFFD}}, // a surrogate
        {"\xFF"
         "a",
         {0xFFFD, 'a'}},
    };
    for (const Case& c : cases) {
        std::vector<char32_t> decoded;
        // The loop has no step of its own: NextCodePoint moves `at` forward, and must do so on
        // malformed bytes too or the loop would not end. The overlong pair and the three surrogate
        // bytes each give one replacement character, so they are consumed as a whole.
        for (size_t at = 0; at < c.bytes.size();)
            decoded.push_back(TextLayout::NextCodePoint(c.bytes, at));
        EXPECT_EQ(decoded, c.decoded);
    }
}

} // namespace
} // namespace orvane
