/*
 * Turns marked-up text into styled runs in three steps: Tokenize cuts the source into text and
 * well-formed tags, MatchTags marks the tags that pair up, and Parse walks the tokens with a stack
 * of styles. A tag that fails at either of the first two steps ends up as ordinary text. Tokens
 * hold views into the source, so the source must outlive them; the runs own copies.
 */
#include "platform/ui/RichText.h"

#include <array>
#include <charconv>
#include <optional>
#include <utility>

namespace orvane {

namespace {

enum class TagKind { Bold, Italic, Color, Size };

struct Token {
    std::string_view source; // the text, or the whole tag with its brackets
    bool isTag = false;
    bool closing = false;
    TagKind kind = TagKind::Bold;
    Color color;
    float size = 0;
    // Set by MatchTags for both halves of a pair. A tag still false here is printed from `source`
    // instead of changing the style.
    bool matched = false;
};

std::optional<int> HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return std::nullopt;
}

// "#RRGGBB" or "#RRGGBBAA".
std::optional<Color> ParseHexColor(std::string_view value) {
    // The length test comes first, so an empty value is never indexed and the loop below always
    // finds two digits per channel.
    if ((value.size() != 7 && value.size() != 9) || value[0] != '#')
        return std::nullopt;
    // Alpha starts at 1, so the six-digit form is opaque.
    std::array<float, 4> channels{0, 0, 0, 1};
    for (size_t i = 1, channel = 0; i < value.size(); i += 2, ++channel) {
        const auto high = HexDigit(value[i]);
        const auto low = HexDigit(value[i + 1]);
        if (!high || !low)
            return std::nullopt;
        // "80" gives 8 * 16 + 0 = 128, and 128 / 255 is about 0.5.
        channels[channel] = static_cast<float>(*high * 16 + *low) / 255.0f;
    }
    return Color{channels[0], channels[1], channels[2], channels[3]};
}

std::optional<Color> ParseColor(std::string_view value) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 22> kNamed{{
        {"aqua", "#00ffff"},   {"black", "#000000"},     {"blue", "#0000ff"},    {"brown", "#a52a2a"},
        {"cyan", "#00ffff"},   {"darkblue", "#0000a0"},  {"fuchsia", "#ff00ff"}, {"green", "#008000"},
        {"grey", "#808080"},   {"lightblue", "#add8e6"}, {"lime", "#00ff00"},    {"magenta", "#ff00ff"},
        {"maroon", "#800000"}, {"navy", "#000080"},      {"olive", "#808000"},   {"orange", "#ffa500"},
        {"purple", "#800080"}, {"red", "#ff0000"},       {"silver", "#c0c0c0"},  {"teal", "#008080"},
        {"white", "#ffffff"},  {"yellow", "#ffff00"},
    }};
    // Names must match exactly: "Red" falls through to ParseHexColor, which turns it down.
    for (const auto& [name, hex] : kNamed)
        if (value == name)
            return ParseHexColor(hex);
    return ParseHexColor(value);
}

std::optional<float> ParseSize(std::string_view value) {
    float size = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), size);
    // The whole value must be used up, so "12px" is refused. Writing the test as !(size > 0) turns
    // away NaN along with zero and negative sizes.
    if (error != std::errc() || end != value.data() + value.size() || !(size > 0))
        return std::nullopt;
    return size;
}

// `body` is what stands between the brackets.
std::optional<Token> ParseTag(std::string_view body) {
    Token tag;
    tag.isTag = true;
    if (body.starts_with('/')) {
        tag.closing = true;
        body.remove_prefix(1);
        if (body == "b")
            tag.kind = TagKind::Bold;
        else if (body == "i")
            tag.kind = TagKind::Italic;
        else if (body == "color")
            tag.kind = TagKind::Color;
        else if (body == "size")
            tag.kind = TagKind::Size;
        else
            return std::nullopt;
        return tag;
    }
    if (body == "b") {
        tag.kind = TagKind::Bold;
    } else if (body == "i") {
        tag.kind = TagKind::Italic;
    } else if (body.starts_with("color=")) {
        const auto color = ParseColor(body.substr(6));
        if (!color)
            return std::nullopt;
        tag.kind = TagKind::Color;
        tag.color = *color;
    } else if (body.starts_with("size=")) {
        const auto size = ParseSize(body.substr(5));
        if (!size)
            return std::nullopt;
        tag.kind = TagKind::Size;
        tag.size = *size;
    } else {
        return std::nullopt;
    }
    return tag;
}

Token TextToken(std::string_view text) {
    Token token;
    token.source = text;
    return token;
}

// `textStart` marks the first character not yet put in a token, and `at` is where the search goes
// on. A rejected tag moves only `at`, so it stays within the surrounding text: "a<x>b<b>" gives
// the text "a<x>b" and then the tag.
std::vector<Token> Tokenize(std::string_view source) {
    std::vector<Token> tokens;
    size_t textStart = 0;
    size_t at = 0;
    while ((at = source.find('<', at)) != std::string_view::npos) {
        const size_t close = source.find('>', at + 1);
        // With no '>' ahead, no later '<' can be closed either, so the rest goes out as text after
        // the loop.
        if (close == std::string_view::npos)
            break;
        // A '<' inside the brackets starts the candidate tag afresh: "<<b>" is "<" then a tag.
        const size_t reopen = source.find('<', at + 1);
        // When there is no further '<', `reopen` is npos, the largest size_t, and the test is
        // false.
        if (reopen < close) {
            at = reopen;
            continue;
        }
        if (auto tag = ParseTag(source.substr(at + 1, close - at - 1))) {
            if (at > textStart)
                tokens.push_back(TextToken(source.substr(textStart, at - textStart)));
            tag->source = source.substr(at, close - at + 1);
            tokens.push_back(*tag);
            textStart = close + 1;
        }
        at = close + 1;
    }
    if (textStart < source.size())
        tokens.push_back(TextToken(source.substr(textStart)));
    return tokens;
}

// Pairs each closing tag with the innermost open tag when it is of the same kind.
void MatchTags(std::vector<Token>& tokens) {
    // Pointers into `tokens` stay valid because the loop never adds or removes elements.
    std::vector<Token*> open;
    for (Token& token : tokens) {
        if (!token.isTag)
            continue;
        if (!token.closing) {
            open.push_back(&token);
        } else if (!open.empty() && open.back()->kind == token.kind) {
            open.back()->matched = true;
            token.matched = true;
            open.pop_back();
        }
    }
}

// Works on a copy of the enclosing style and changes one property, so a size inside bold text
// stays bold.
TextStyle Apply(const Token& tag, TextStyle style) {
    switch (tag.kind) {
    case TagKind::Bold:
        style.bold = true;
        break;
    case TagKind::Italic:
        style.italic = true;
        break;
    case TagKind::Color:
        style.color = tag.color;
        break;
    case TagKind::Size:
        style.size = tag.size;
        break;
    }
    return style;
}

void Append(std::vector<TextRun>& runs, std::string_view text, const TextStyle& style) {
    if (text.empty())
        return;
    // Joining equal styles keeps a tag shown as text in one run with the words around it, instead
    // of splitting the line there.
    if (!runs.empty() && runs.back().style == style)
        runs.back().text += text;
    else
        runs.push_back({std::string(text), style});
}

} // namespace

std::vector<TextRun> RichText::Parse(std::string_view source, const TextStyle& base) {
    std::vector<Token> tokens = Tokenize(source);
    MatchTags(tokens);
    std::vector<TextRun> runs;
    // The base style sits at the bottom and is never popped, because each matched closing tag has
    // its matched opener earlier in the list. Matched pairs are also properly nested, so a pop
    // returns to the style that was in force before that opener.
    std::vector<TextStyle> styles{base};
    for (const Token& token : tokens) {
        if (!token.matched)
            Append(runs, token.source, styles.back());
        else if (token.closing)
            styles.pop_back();
        else
            styles.push_back(Apply(token, styles.back()));
    }
    return runs;
}

// The style passed in has no effect on the characters. Tags that Parse shows as text remain in the
// result.
std::string RichText::Strip(std::string_view source) {
    std::string shown;
    for (const TextRun& run : Parse(source, TextStyle{}))
        shown += run.text;
    return shown;
}

} // namespace orvane
