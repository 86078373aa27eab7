#include "app/render/FontSet.h"

#include "app/render/IconCodepoints.h"

#include <cmath>
#include <imgui.h>
#include <stdexcept>
#include <vector>

namespace orvane {

namespace {

// Latin with its supplements and extensions, general punctuation (dashes, quotes, ellipsis) and
// the euro sign: what patient names and responses use.
constexpr ImWchar kTextRanges[] = {0x0020, 0x024F, 0x2010, 0x205E, 0x20AC, 0x20AC, 0};
// The play control's icon (Material Icons' play_arrow) and the text character that shows it.
constexpr ImWchar kPlayArrow = 0xE037;
constexpr ImWchar kPlayText = 0x25B6;
constexpr ImWchar kPlayArrowRange[] = {kPlayArrow, kPlayArrow, 0};

const std::vector<ImWchar>& IconRanges() {
    // Static because ImGui keeps only the pointer to the ranges until the atlas is built. Each
    // icon is a range of one, so its code point is pushed twice; the zero ends the list.
    static const std::vector<ImWchar> ranges = [] {
        std::vector<ImWchar> list;
        for (const auto& entry : IconCodepoints::All()) {
            list.push_back(static_cast<ImWchar>(entry.codePoint));
            list.push_back(static_cast<ImWchar>(entry.codePoint));
        }
        list.push_back(0);
        return list;
    }();
    return ranges;
}

std::filesystem::path Find(std::span<const std::filesystem::path> folders, const char* name,
                           const char* package) {
    static const std::filesystem::path system[] = {
        "/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF",
        "/usr/share/fonts/truetype/roboto/unhinted",
        "/usr/share/fonts/truetype/material-design-icons-iconfont",
    };
    // The caller's folders win over the system's, and earlier ones over later ones.
    for (const auto& folder : folders)
        if (std::filesystem::is_regular_file(folder / name))
            return folder / name;
    for (const auto& folder : system)
        if (std::filesystem::is_regular_file(folder / name))
            return folder / name;
    throw std::runtime_error(std::string("font file ") + name + " not found (Debian package " + package +
                             ")");
}

int StyleIndex(const TextStyle& style) {
    // Gives 0 regular, 1 bold, 2 italic, 3 bold italic; the styles array in Rebuild must keep this
    // order.
    return (style.bold ? 1 : 0) + (style.italic ? 2 : 0);
}

} // namespace

FontFiles FontFiles::Locate(std::span<const std::filesystem::path> folders) {
    const char* roboto = "fonts-roboto-unhinted";
    return {Find(folders, "Roboto-Regular.ttf", roboto), Find(folders, "Roboto-Bold.ttf", roboto),
            Find(folders, "Roboto-Italic.ttf", roboto), Find(folders, "Roboto-BoldItalic.ttf", roboto),
            Find(folders, "MaterialIcons-Regular.ttf", "fonts-material-design-icons-iconfont")};
}

// The atlas is held by reference and has to outlive the font set.
FontSet::FontSet(FontFiles files, ImFontAtlas& atlas) : _files(std::move(files)), _atlas(atlas) {}

bool FontSet::Rebuild(float pixelsPerUnit) {
    if (!(pixelsPerUnit > 0))
        return false;
    if (_pixelsPerUnit > 0 && std::abs(pixelsPerUnit / _pixelsPerUnit - 1) < 0.02f)
        return false;
    _atlas.Clear();
    const std::filesystem::path* styles[] = {&_files.regular, &_files.bold, &_files.italic,
                                             &_files.boldItalic};
    for (size_t style = 0; style < 4; ++style) {
        for (size_t size = 0; size < kTextSizes.size(); ++size) {
            ImFontConfig config;
            const float pixels = std::max(1.0f, std::round(kTextSizes[size] * kLinePerEm * pixelsPerUnit));
            // Small sizes gain from sub-pixel positions; large ones do not need them.
            config.OversampleH = pixels < 40 ? 2 : 1;
            _text[style][size] =
                _atlas.AddFontFromFileTTF(styles[style]->c_str(), pixels, &config, kTextRanges);
            if (!_text[style][size])
                throw std::runtime_error("cannot load font " + styles[style]->string());
            // The icons' play arrow joins the text face, written as ▶ (see below).
            ImFontConfig merge;
            merge.MergeMode = true;
            merge.OversampleH = config.OversampleH;
            // The icon's box is the em, the text's the line: a little larger and lower to sit on
            // the text's baseline at its capitals' height.
            merge.GlyphOffset.y = std::round(pixels * 0.14f);
            if (!_atlas.AddFontFromFileTTF(_files.icons.c_str(), pixels * 1.1f, &merge, kPlayArrowRange))
                throw std::runtime_error("cannot load font " + _files.icons.string());
        }
    }
    for (size_t size = 0; size < kIconSizes.size(); ++size) {
        ImFontConfig config;
        config.OversampleH = 1;
        const float pixels = std::max(1.0f, std::round(kIconSizes[size] * pixelsPerUnit));
        _icons[size] = _atlas.AddFontFromFileTTF(_files.icons.c_str(), pixels, &config, IconRanges().data());
        if (!_icons[size])
            throw std::runtime_error("cannot load font " + _files.icons.string());
    }
    if (!_atlas.Build())
        throw std::runtime_error("cannot build the font atlas");
    // Roboto has no ▶: a text that asks for the play control shows the control's own arrow.
    for (auto& sizes : _text)
        for (ImFont* font : sizes)
            font->AddRemapChar(kPlayText, kPlayArrow);
    // The fonts' file data (megabytes) is needed only to build; the next rebuild reads the files.
    _atlas.ClearInputData();
    _pixelsPerUnit = pixelsPerUnit;
    ++_generation;
    return true;
}

size_t FontSet::Bucket(std::span<const float> sizes, float size) {
    // The 5 % margin lets a slightly larger text use the smaller font: 33 still takes 32, while 40
    // takes 64. Sizes beyond the last entry use it enlarged.
    for (size_t i = 0; i < sizes.size(); ++i)
        if (size <= sizes[i] * 1.05f)
            return i;
    return sizes.size() - 1;
}

FontSet::Face FontSet::TextFace(const TextStyle& style) const {
    ImFont* font = _text[static_cast<size_t>(StyleIndex(style))][Bucket(kTextSizes, style.size)];
    return {font, style.size * kLinePerEm / font->FontSize};
}

FontSet::Face FontSet::IconFace(float size) const {
    ImFont* font = _icons[Bucket(kIconSizes, size)];
    return {font, size / font->FontSize};
}

float FontSet::Advance(const TextStyle& style, char32_t codePoint) const {
    const Face face = TextFace(style);
    // Code points above 0xFFFF do not fit a 16-bit ImWchar, and a plain cast would cut them down
    // to an unrelated character; they are measured as the replacement character U+FFFD.
    const auto wide = codePoint <= 0xFFFF ? static_cast<ImWchar>(codePoint) : static_cast<ImWchar>(0xFFFD);
    const ImFontGlyph* glyph = face.font->FindGlyph(wide);
    return glyph ? glyph->AdvanceX * face.unitsPerPixel : 0;
}

float FontSet::LineHeight(const TextStyle& style) const {
    return style.size * kLinePerEm;
}

float FontSet::Ascent(const TextStyle& style) const {
    const Face face = TextFace(style);
    return face.font->Ascent * face.unitsPerPixel;
}

} // namespace orvane
