#pragma once

#include "app/render/RendererChoice.h"
#include "platform/ui/Geometry.h"

#include <cstdint>
#include <filesystem>
#include <memory>

struct ImDrawData;
struct ImFontAtlas;
struct SDL_Window;

namespace orvane {

// A size in pixels.
struct PixelSize {
    int width = 0;
    int height = 0;
};

// A picture the backend draws from (a video frame): its pixels are replaced by Upload, the
// renderer refers to it by id().
class PictureTexture {
public:
    virtual ~PictureTexture() = default;
    // Replaces the picture with `width` × `height` RGBA pixels, rows `stride` bytes apart.
    virtual void Upload(const uint8_t* rgba, int width, int height, int stride) = 0;
    // The ImGui texture id to draw it with.
    virtual void* id() const = 0;
};

// One way of turning ImGui's draw data into the window's pixels. The Window owns one and calls
// it from the main thread, in this order each frame: NewFrame, (ImGui frame), Render, Present.
class RenderBackend {
public:
    virtual ~RenderBackend() = default;

    virtual RendererKind kind() const = 0;
    // The size of the picture in pixels.
    virtual PixelSize drawableSize() const = 0;
    // Makes the atlas's current pixels the font texture and sets the atlas's TexID.
    virtual void UploadFonts(ImFontAtlas& atlas) = 0;
    virtual void NewFrame() = 0;
    // Clears to `clear` (opaque) and draws `data`.
    virtual void Render(const ImDrawData& data, Color clear) = 0;
    // Shows what Render drew.
    virtual void Present() = 0;
    // Makes the next Render draw, and Present show, the whole picture: what the window shows may
    // have been lost or resized.
    virtual void RedrawAll() = 0;
    // Saves what Render drew as an RGB PNG file; throws std::runtime_error when it cannot.
    virtual void SavePng(const std::filesystem::path& path) const = 0;
    virtual std::unique_ptr<PictureTexture> CreatePictureTexture() = 0;
};

} // namespace orvane
