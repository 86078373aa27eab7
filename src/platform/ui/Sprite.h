#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace orvane {

// An image the renderer resolves: a texture it owns (a video picture, say), named by an opaque id.
struct TextureHandle {
    uint64_t id = 0;
    friend bool operator==(TextureHandle, TextureHandle) = default;
};

// What an Image shows: nothing, a Material icon by name ("play_arrow") or by code point, or an
// external texture. Icons are glyphs of the icon font, so the program ships no image files.
class Sprite {
public:
    Sprite() = default;
    static Sprite Glyph(std::string name) { return Sprite(Source(std::move(name))); }
    static Sprite CodePoint(char32_t codePoint) { return Sprite(Source(codePoint)); }
    static Sprite Texture(TextureHandle texture) { return Sprite(Source(texture)); }

    bool empty() const { return std::holds_alternative<std::monostate>(_source); }
    // Each returns null unless the sprite is of that kind.
    const std::string* glyphName() const { return std::get_if<std::string>(&_source); }
    const char32_t* codePoint() const { return std::get_if<char32_t>(&_source); }
    const TextureHandle* texture() const { return std::get_if<TextureHandle>(&_source); }

    friend bool operator==(const Sprite&, const Sprite&) = default;

private:
    using Source = std::variant<std::monostate, std::string, char32_t, TextureHandle>;
    explicit Sprite(Source source) : _source(std::move(source)) {}

    Source _source;
};

} // namespace orvane
