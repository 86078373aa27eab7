#pragma once

#include "app/render/TextLayout.h"

#include <array>
#include <filesystem>
#include <span>

struct ImFont;
struct ImFontAtlas;

namespace orvane {

// The font files the renderer draws with: Roboto in four styles and the Material icons.
struct FontFiles {
    std::filesystem::path regular;
    std::filesystem::path bold;
    std::filesystem::path italic;
    std::filesystem::path boldItalic;
    std::filesystem::path icons;

    // Looks in `folders` first, then in the system's font folders (Debian's fonts-roboto-unhinted
    // and fonts-material-design-icons-iconfont). Throws std::runtime_error naming the first file
    // that is nowhere.
    static FontFiles Locate(std::span<const std::filesystem::path> folders = {});
};

// The renderer's fonts in an ImGui atlas, rasterised for the current canvas scale so that text
// stays crisp at any window size: each text style at two sizes (a label picks the nearest larger
// one and is scaled down from it) and the icon glyphs of IconCodepoints at two sizes. It is also
// the TextMeasure of text layout. Main thread; the atlas must not be in use by a frame while
// Rebuild runs.
//
//   FontSet fonts(FontFiles::Locate(), ImGui::GetIO().Fonts);
//   if (fonts.Rebuild(scale)) { /* upload the atlas texture again */ }
class FontSet final : public TextMeasure {
public:
    // Text sizes (canvas units) the atlas holds for each style, and the icon sizes.
    static constexpr std::array<float, 2> kTextSizes{32, 64};
    static constexpr std::array<float, 2> kIconSizes{64, 160};
    // Roboto's line height per em: text sizes are em sizes, the atlas is sized by line height.
    static constexpr float kLinePerEm = 1.171875f;

    FontSet(FontFiles files, ImFontAtlas& atlas);

    // Rasterises the atlas for `pixelsPerUnit` unless it already is (within 2 %). Returns whether
    // it did, in which case the caller uploads the atlas texture again.
    bool Rebuild(float pixelsPerUnit);
    // Counts rebuilds, so that cached layouts can tell they are stale.
    uint32_t generation() const { return _generation; }
    float pixelsPerUnit() const { return _pixelsPerUnit; }

    // The atlas font for text of `style` and the factor from its pixels to canvas units.
    struct Face {
        ImFont* font;
        float unitsPerPixel;
    };
    Face TextFace(const TextStyle& style) const;
    // The same for icons whose em is `size` canvas units.
    Face IconFace(float size) const;
    // The large regular face: the ImGui default for the modal windows, drawn scaled down to
    // `kModalTextSize` (Window sets ImGui's global font scale).
    ImFont* DefaultFont() const { return _text[0][kTextSizes.size() - 1]; }
    static constexpr float kModalTextSize = 44;

    float Advance(const TextStyle& style, char32_t codePoint) const override;
    float LineHeight(const TextStyle& style) const override;
    float Ascent(const TextStyle& style) const override;

private:
    static size_t Bucket(std::span<const float> sizes, float size);

    FontFiles _files;
    ImFontAtlas& _atlas;
    float _pixelsPerUnit = 0;
    uint32_t _generation = 0;
    // [style: regular, bold, italic, bold italic][size]
    std::array<std::array<ImFont*, kTextSizes.size()>, 4> _text{};
    std::array<ImFont*, kIconSizes.size()> _icons{};
};

} // namespace orvane
