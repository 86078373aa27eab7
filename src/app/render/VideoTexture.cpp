#include "app/render/VideoTexture.h"

#include "platform/media/VideoFrame.h"

#include <GL/gl.h>
#include <cstdint>

namespace orvane {

VideoTexture::~VideoTexture() {
    if (_texture)
        glDeleteTextures(1, &_texture);
}

std::optional<RenderTexture> VideoTexture::Show(const VideoFrame* picture, std::uint64_t sequence) {
    if (sequence != _sequence) {
        _sequence = sequence;
        _hasPicture = picture && picture->width > 0 && picture->height > 0 &&
                      picture->rgba.size() >= static_cast<size_t>(picture->stride) * picture->height;
        if (_hasPicture)
            Upload(*picture);
    }
    if (!_hasPicture)
        return std::nullopt;
    return RenderTexture{reinterpret_cast<void*>(static_cast<std::intptr_t>(_texture)),
                         {static_cast<float>(_width), static_cast<float>(_height)}};
}

void VideoTexture::Upload(const VideoFrame& picture) {
    if (!_texture) {
        glGenTextures(1, &_texture);
        glBindTexture(GL_TEXTURE_2D, _texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    } else {
        glBindTexture(GL_TEXTURE_2D, _texture);
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, picture.stride / 4);
    if (picture.width == _width && picture.height == _height) {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, _width, _height, GL_RGBA, GL_UNSIGNED_BYTE,
                        picture.rgba.data());
    } else {
        _width = picture.width;
        _height = picture.height;
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, _width, _height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     picture.rgba.data());
    }
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    ++_uploads;
}

} // namespace orvane
