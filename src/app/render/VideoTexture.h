#pragma once

#include "app/render/SceneRenderer.h"

#include <cstdint>
#include <optional>

namespace orvane {

struct VideoFrame;

// One OpenGL texture that shows the pictures of a video: Show uploads a picture only when its
// sequence number differs from the last one shown (the same picture is drawn again for free), and
// keeps the texture's storage while the size stays the same. A null picture (a cleared player)
// shows nothing.
//
// Main thread, with the window's GL context current; destroy it before the context goes.
//
//   VideoTexture texture;
//   auto picture = player.Pictures().Latest();
//   std::optional<RenderTexture> shown = texture.Show(picture.frame.get(), picture.sequence);
class VideoTexture {
public:
    VideoTexture() = default;
    ~VideoTexture();
    VideoTexture(const VideoTexture&) = delete;
    VideoTexture& operator=(const VideoTexture&) = delete;

    std::optional<RenderTexture> Show(const VideoFrame* picture, std::uint64_t sequence);

    // How many pictures were uploaded so far.
    std::uint64_t uploads() const { return _uploads; }

private:
    void Upload(const VideoFrame& picture);

    unsigned _texture = 0;
    int _width = 0;
    int _height = 0;
    bool _hasPicture = false;
    std::optional<std::uint64_t> _sequence;
    std::uint64_t _uploads = 0;
};

} // namespace orvane
