#pragma once

struct ImFontAtlas;

namespace orvane {

// The font atlas as an OpenGL texture of one channel (glyph coverage) that samples as white with
// the coverage in alpha, which is what ImGui's shader expects of its RGBA atlas: a quarter of the
// RGBA texture's memory, and less to read per drawn pixel for a software rasteriser. Upload also
// frees the atlas's pixels, which are not needed once the texture holds them.
//
// Main thread, with the window's GL context current; destroy it before the context goes.
//
//   FontTexture texture;
//   if (fonts.Rebuild(scale))
//       texture.Upload(atlas);   // sets the atlas's TexID
class FontTexture {
public:
    FontTexture() = default;
    ~FontTexture();
    FontTexture(const FontTexture&) = delete;
    FontTexture& operator=(const FontTexture&) = delete;

    // Replaces the texture with the atlas's current pixels; the atlas must be built.
    void Upload(ImFontAtlas& atlas);

private:
    unsigned _texture = 0;
};

} // namespace orvane
