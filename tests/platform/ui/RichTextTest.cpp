/*
 * Checks the markup parser in two forms: Strip returns the visible text, and Parse returns runs of
 * text that share a style. A table of sources covers which tags count as markup and which stay as
 * typed. The Text component is then checked to feed its own colour and size to the parser as the
 * base style, or to bypass the parser when rich text is off.
 */
#include "platform/ui/RichText.h"

#include "platform/runtime/Scene.h"
#include "platform/ui/Text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace orvane {
namespace {

using ::testing::ElementsAre;

struct ShownCase {
    const char* source;
    const char* shown;
};

class RichTextShownTest : public ::testing::TestWithParam<ShownCase> {};

TEST_P(RichTextShownTest, StripsWellFormedMarkupOnly) {
    EXPECT_EQ(RichText::Strip(GetParam().source), GetParam().shown);
}

// In the crossed case, </b> arrives while <i> is innermost, so it cannot close <b>. Then </i>
// closes <i>, and both bold tags stay visible. A colour needs six or eight hex digits or a known
// name, so the four digits of #ff00 are refused and the whole pair is shown.
INSTANTIATE_TEST_SUITE_P(
    Cases, RichTextShownTest,
    ::testing::Values(ShownCase{"<b>Searching for Orvane Controller...</b>",
                                "Searching for Orvane Controller..."},
                      ShownCase{"a <i>b</i> c", "a b c"},
                      ShownCase{"<color=#ff0000>red</color> <color=white>w</color>", "red w"},
                      ShownCase{"<size=20>big</size><size=12.5>small</size>", "bigsmall"},
                      ShownCase{"<b></b>", ""}, ShownCase{"", ""},
                      // Left open, closed without an opener, or crossed: shown as typed.
                      ShownCase{"<b>open", "<b>open"}, ShownCase{"close</b>", "close</b>"},
                      ShownCase{"<b><i>x</b></i>", "<b>x</b>"},
                      // Unknown tags, bad values, upper case.
                      ShownCase{"<u>under</u>", "<u>under</u>"},
                      ShownCase{"<color=#zzzzzz>x</color>", "<color=#zzzzzz>x</color>"},
                      ShownCase{"<color=#ff00>x</color>", "<color=#ff00>x</color>"},
                      ShownCase{"<color=blurple>x</color>", "<color=blurple>x</color>"},
                      ShownCase{"<size=-3>x</size>", "<size=-3>x</size>"},
                      ShownCase{"<size=12px>x</size>", "<size=12px>x</size>"},
                      ShownCase{"<B>x</B>", "<B>x</B>"},
                      // Plain angle brackets.
                      ShownCase{"1 < 2 and 3 > 2", "1 < 2 and 3 > 2"}, ShownCase{"<<b>x</b>>", "<x>"},
                      ShownCase{"trailing <", "trailing <"}));

TEST(RichTextTest, RunsCarryNestedStyles) {
    const TextStyle base{.color = {0, 0, 0, 1}, .size = 14};
    TextStyle bold = base;
    bold.bold = true;
    // Copied from bold, not base, because an inner tag adds to the style around it.
    TextStyle boldItalic = bold;
    boldItalic.italic = true;
    TextStyle green = base;
    // The last two hex digits are the alpha: 80 is 128 of 255.
    green.color = {0, 1, 0, 128.0f / 255.0f};
    TextStyle large = base;
    large.size = 20;

    // Each closing tag returns to the style outside it, so "f" ends up with the base style again.
    EXPECT_THAT(RichText::Parse("a<b>b<i>c</i></b><color=#00ff0080>d</color><size=20>e</size>f", base),
                ElementsAre(TextRun{"a", base}, TextRun{"b", bold}, TextRun{"c", boldItalic},
                            TextRun{"d", green}, TextRun{"e", large}, TextRun{"f", base}));
}

// A tag shown as typed must not split the text: "a", the two literal tags and "b" form one run.
TEST(RichTextTest, LiteralTagsJoinTheRunAroundThem) {
    TextStyle italic;
    italic.italic = true;
    EXPECT_THAT(RichText::Parse("<i>a<u>b</u></i>", TextStyle{}), ElementsAre(TextRun{"a<u>b</u>", italic}));
}

TEST(TextTest, UsesItsColourAndSizeAsTheBaseAndCanTurnMarkupOff) {
    Scene scene;
    auto& label = scene.CreateGameObject("Label").AddComponent<Text>();
    label.text = "<b>x</b>";
    label.color = {1, 0, 0, 1};
    label.fontSize = 30;
    EXPECT_EQ(label.ShownText(), "x");
    EXPECT_THAT(label.Runs(), ElementsAre(TextRun{"x", {.bold = true, .color = {1, 0, 0, 1}, .size = 30}}));

    label.supportRichText = false;
    EXPECT_EQ(label.ShownText(), "<b>x</b>");
    // With markup off there is a single unstyled run, and the tags are part of its text.
    EXPECT_THAT(label.Runs(), ElementsAre(TextRun{"<b>x</b>", {.color = {1, 0, 0, 1}, .size = 30}}));
}

} // namespace
} // namespace orvane
