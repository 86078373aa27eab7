/*
 * Copies the atlas's one-byte coverage pixels into a GL texture and gives the atlas that texture's
 * name as its TexID. The name is kept from one upload to the next while the storage is replaced,
 * so the atlas may change size.
 */
#include "app/render/FontTexture.h"

#include <GL/gl.h>
#include <cstdint>
#include <imgui.h>

namespace orvane {

FontTexture::~FontTexture() {
    if (_texture)
        glDeleteTextures(1, &_texture);
}

void FontTexture::Upload(ImFontAtlas& atlas) {
    unsigned char* coverage = nullptr;
    int width = 0;
    int height = 0;
    atlas.GetTexDataAsAlpha8(&coverage, &width, &height);
    if (!_texture)
        glGenTextures(1, &_texture);
    glBindTexture(GL_TEXTURE_2D, _texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Red holds the coverage: read it as (1, 1, 1, coverage).
    const GLint swizzle[] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
    // Rows are `width` bytes with no padding; at the default alignment of 4, a width of 510 would
    // be read as 512 bytes a row.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, coverage);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    atlas.SetTexID(reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(_texture)));
    atlas.ClearTexData();
}

} // namespace orvane
