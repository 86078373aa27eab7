#pragma once

#include "app/render/FontTexture.h"
#include "app/render/RenderBackend.h"

#include <optional>

namespace orvane {

// Draws with OpenGL 3.3 core through ImGui's OpenGL 3 backend: the window's GL context, the
// one-channel font texture (FontTexture), RGBA picture textures, a buffer swap to show.
//
// Call SetWindowAttributes before creating the SDL window, which needs SDL_WINDOW_OPENGL. The
// ImGui context must exist; the constructor starts ImGui's SDL2 and OpenGL 3 backends and the
// destructor shuts them down. Main thread.
class GlBackend final : public RenderBackend {
public:
    static void SetWindowAttributes();

    // Throws std::runtime_error when there is no OpenGL 3.3 context for the window.
    explicit GlBackend(SDL_Window* window);
    ~GlBackend() override;
    GlBackend(const GlBackend&) = delete;
    GlBackend& operator=(const GlBackend&) = delete;

    RendererKind kind() const override { return RendererKind::OpenGl; }
    PixelSize drawableSize() const override;
    void UploadFonts(ImFontAtlas& atlas) override;
    void NewFrame() override;
    void Render(const ImDrawData& data, Color clear) override;
    void Present() override;
    void RedrawAll() override {} // every frame is drawn and shown in full
    void SavePng(const std::filesystem::path& path) const override;
    std::unique_ptr<PictureTexture> CreatePictureTexture() override;

private:
    void Shutdown();

    SDL_Window* _window;
    void* _context = nullptr;
    bool _platform = false;
    bool _renderer = false;
    std::optional<FontTexture> _fontTexture;
};

} // namespace orvane
