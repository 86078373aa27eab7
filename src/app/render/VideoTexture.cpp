/*
 * Keeps one texture in step with a video's current picture, uploading only when the sequence
 * number changes and otherwise returning what it already holds.
 */
#include "app/render/VideoTexture.h"

#include "platform/media/VideoFrame.h"

namespace orvane {

std::optional<RenderTexture> VideoTexture::Show(const VideoFrame* picture, std::uint64_t sequence) {
    if (sequence != _sequence) {
        _sequence = sequence;
        // A rejected picture still uses up its sequence number, so nothing is shown until another
        // number arrives.
        _hasPicture = picture && picture->width > 0 && picture->height > 0 &&
                      picture->stride >= picture->width * 4 &&
                      picture->rgba.size() >= static_cast<size_t>(picture->stride) * picture->height;
        if (_hasPicture) {
            _texture->Upload(picture->rgba.data(), picture->width, picture->height, picture->stride);
            _width = picture->width;
            _height = picture->height;
            ++_uploads;
        }
    }
    if (!_hasPicture)
        return std::nullopt;
    return RenderTexture{_texture->id(), {static_cast<float>(_width), static_cast<float>(_height)}};
}

} // namespace orvane
