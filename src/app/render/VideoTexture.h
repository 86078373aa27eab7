#pragma once

#include "app/render/RenderBackend.h"
#include "app/render/SceneRenderer.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace orvane {

struct VideoFrame;

// The texture that shows the pictures of a video: Show uploads a picture only when its sequence
// number differs from the last one shown (the same picture is drawn again for free). A null
// picture (a cleared player) shows nothing.
//
// Main thread; destroy it before the window whose backend made the texture.
//
//   VideoTexture texture(window.CreatePictureTexture());
//   auto picture = player.Pictures().Latest();
//   std::optional<RenderTexture> shown = texture.Show(picture.frame.get(), picture.sequence);
class VideoTexture {
public:
    explicit VideoTexture(std::unique_ptr<PictureTexture> texture) : _texture(std::move(texture)) {}

    std::optional<RenderTexture> Show(const VideoFrame* picture, std::uint64_t sequence);

    // How many pictures were uploaded so far.
    std::uint64_t uploads() const { return _uploads; }

private:
    std::unique_ptr<PictureTexture> _texture;
    int _width = 0;
    int _height = 0;
    bool _hasPicture = false;
    std::optional<std::uint64_t> _sequence;
    std::uint64_t _uploads = 0;
};

} // namespace orvane
