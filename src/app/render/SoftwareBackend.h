#pragma once

#include "app/render/RenderBackend.h"
#include "app/render/SoftwareRasterizer.h"

#include <SDL_rect.h>
#include <vector>

struct SDL_Surface;

namespace orvane {

// Draws on the CPU (SoftwareRasterizer) into the window's SDL surface, which SDL shows through
// the display's shared memory: no GL driver is loaded. The font atlas's own one-channel pixels
// are the font texture; pictures are copied into memory of their own. Only the rows whose
// drawing changed since the last frame are drawn and sent to the display.
//
// The SDL window must have been created without SDL_WINDOW_OPENGL. The ImGui context must
// exist; the constructor starts ImGui's SDL2 backend and the destructor shuts it down. Main
// thread.
class SoftwareBackend final : public RenderBackend {
public:
    explicit SoftwareBackend(SDL_Window* window);
    ~SoftwareBackend() override;
    SoftwareBackend(const SoftwareBackend&) = delete;
    SoftwareBackend& operator=(const SoftwareBackend&) = delete;

    RendererKind kind() const override { return RendererKind::Software; }
    PixelSize drawableSize() const override;
    void UploadFonts(ImFontAtlas& atlas) override;
    void NewFrame() override;
    void Render(const ImDrawData& data, Color clear) override;
    void Present() override;
    void RedrawAll() override;
    void SavePng(const std::filesystem::path& path) const override;
    std::unique_ptr<PictureTexture> CreatePictureTexture() override;

private:
    // The surface to draw in: the window's own when its pixels are 32-bit xRGB, else a canvas of
    // that format that Present copies into the window's.
    SDL_Surface* DrawingSurface();

    SDL_Window* _window;
    SDL_Surface* _canvas = nullptr;
    SoftwareTexture _fontTexture;
    SoftwareRasterizer _rasterizer;
    std::vector<SDL_Rect> _changed; // the rows Present sends
};

} // namespace orvane
