/*
 * Draws ImGui frames into an SDL window's surface on the CPU. A frame runs NewFrame, Render,
 * Present: Render hands the draw data to the rasteriser, which notes the rows it painted, and
 * Present sends those rows to the display. When the window's pixel format does not suit, both work
 * through a canvas of the window's size. UploadFonts has to run before text is drawn, since it
 * points the atlas at this object's font texture.
 */
#include "app/render/SoftwareBackend.h"

#include "app/render/Screenshot.h"
#include "app/render/SoftwarePictureTexture.h"

#include <SDL.h>
#include <algorithm>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>
#include <stdexcept>
#include <vector>

namespace orvane {

namespace {

constexpr const char* kBackendName = "orvane_software";

std::runtime_error SdlFailure(const std::string& what) {
    return std::runtime_error(what + ": " + SDL_GetError());
}

// Both formats keep red in bits 16-23, green in 8-15 and blue in 0-7, the layout that Render's
// clear colour and SavePng's shifts count on.
bool DrawableFormat(const SDL_Surface& surface) {
    return surface.format->format == SDL_PIXELFORMAT_RGB888 ||
           surface.format->format == SDL_PIXELFORMAT_ARGB8888;
}

PixelTarget TargetOf(SDL_Surface& surface) {
    return {static_cast<uint32_t*>(surface.pixels), surface.w, surface.h, surface.pitch};
}

} // namespace

SoftwareBackend::SoftwareBackend(SDL_Window* window) : _window(window) {
    if (!ImGui_ImplSDL2_InitForSDLRenderer(_window))
        throw std::runtime_error("cannot start the ImGui SDL backend");
    ImGuiIO& io = ImGui::GetIO();
    io.BackendRendererName = kBackendName;
    // The rasteriser adds each command's VtxOffset, so ImGui may put more than 65,536 vertices in
    // one list with 16-bit indices.
    io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
    // SDL would otherwise show the surface through an OpenGL texture, which loads the very
    // driver this backend avoids; X11's shared-memory images are the direct way.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (!SDL_GetWindowSurface(_window)) {
        // A throwing constructor runs no destructor, so ImGui's SDL backend is shut down here.
        ImGui_ImplSDL2_Shutdown();
        throw SdlFailure("cannot draw into the window");
    }
}

SoftwareBackend::~SoftwareBackend() {
    ImGuiIO& io = ImGui::GetIO();
    io.BackendRendererName = nullptr;
    io.BackendFlags &= ~ImGuiBackendFlags_RendererHasVtxOffset;
    ImGui_ImplSDL2_Shutdown();
    if (_canvas)
        SDL_FreeSurface(_canvas);
}

PixelSize SoftwareBackend::drawableSize() const {
    PixelSize size;
    SDL_GetWindowSize(_window, &size.width, &size.height);
    return size;
}

void SoftwareBackend::UploadFonts(ImFontAtlas& atlas) {
    unsigned char* coverage = nullptr;
    int width = 0;
    int height = 0;
    // The atlas keeps these pixels until its next build, which calls UploadFonts again.
    atlas.GetTexDataAsAlpha8(&coverage, &width, &height);
    // One byte per pixel, so the stride equals the width. The revision starts over, so it cannot
    // tell new pixels from old ones at the same address.
    _fontTexture = {SoftwareTexture::Format::Coverage8, width, height, width, coverage};
    // The new pixels may lie where the old ones did: their kept glyph coverage is stale.
    _rasterizer.ForgetTextures();
    atlas.SetTexID(&_fontTexture);
}

void SoftwareBackend::NewFrame() {
    ImGui_ImplSDL2_NewFrame();
}

SDL_Surface* SoftwareBackend::DrawingSurface() {
    SDL_Surface* window = SDL_GetWindowSurface(_window);
    if (!window)
        throw SdlFailure("cannot draw into the window");
    if (DrawableFormat(*window))
        return window;
    if (!_canvas || _canvas->w != window->w || _canvas->h != window->h) {
        if (_canvas)
            SDL_FreeSurface(_canvas);
        _canvas = SDL_CreateRGBSurfaceWithFormat(0, window->w, window->h, 32, SDL_PIXELFORMAT_ARGB8888);
        if (!_canvas)
            throw SdlFailure("cannot make the drawing surface");
    }
    return _canvas;
}

void SoftwareBackend::Render(const ImDrawData& data, Color clear) {
    SDL_Surface* surface = DrawingSurface();
    const auto channel = [](float value) {
        return static_cast<uint32_t>(std::clamp(value, 0.0f, 1.0f) * 255 + 0.5f);
    };
    if (SDL_LockSurface(surface) != 0)
        throw SdlFailure("cannot draw into the window");
    // A surface that needs locking has valid pixels only while locked, so the target is taken
    // after the lock.
    const PixelTarget target = TargetOf(*surface);
    // Packs 0xRRGGBB: a clear colour of (1, 0.5, 0) becomes 0xFF8000, since 0.5 · 255 + 0.5 gives
    // 128.
    _rasterizer.Draw(data, target, channel(clear.r) << 16 | channel(clear.g) << 8 | channel(clear.b));
    SDL_UnlockSurface(surface);
}

void SoftwareBackend::Present() {
    SDL_Surface* window = SDL_GetWindowSurface(_window);
    if (!window)
        return;
    _changed.clear();
    for (const SoftwareRasterizer::RowRange& rows : _rasterizer.drawnRows())
        _changed.push_back({0, rows.y0, window->w, rows.y1 - rows.y0});
    if (_changed.empty())
        return;
    // The canvas has the window's size, so each rectangle is both source and destination; the blit
    // converts the pixel format.
    if (!DrawableFormat(*window) && _canvas)
        for (SDL_Rect& rect : _changed)
            SDL_BlitSurface(_canvas, &rect, window, &rect);
    SDL_UpdateWindowSurfaceRects(_window, _changed.data(), static_cast<int>(_changed.size()));
}

void SoftwareBackend::RedrawAll() {
    // Only drops the kept band signatures; the next Render then repaints every band.
    _rasterizer.Invalidate();
}

void SoftwareBackend::SavePng(const std::filesystem::path& path) const {
    SDL_Surface* window = SDL_GetWindowSurface(_window);
    // The canvas is null until a Render has needed it, and then there is nothing to save.
    SDL_Surface* drawn = window && !DrawableFormat(*window) ? _canvas : window;
    if (!drawn)
        throw std::runtime_error("no picture to save");
    const auto rowBytes = static_cast<size_t>(drawn->w) * 3;
    std::vector<uint8_t> rgb(rowBytes * static_cast<size_t>(drawn->h));
    for (int y = 0; y < drawn->h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(drawn->pixels) +
                                                            static_cast<ptrdiff_t>(y) * drawn->pitch);
        uint8_t* out = rgb.data() + rowBytes * static_cast<size_t>(y);
        for (int x = 0; x < drawn->w; ++x) {
            // A pixel 0xFF336699 is stored as the bytes 33, 66, 99; the top byte is dropped.
            out[3 * x] = static_cast<uint8_t>(row[x] >> 16);
            out[3 * x + 1] = static_cast<uint8_t>(row[x] >> 8);
            out[3 * x + 2] = static_cast<uint8_t>(row[x]);
        }
    }
    SaveRgbPng(path, rgb.data(), drawn->w, drawn->h, static_cast<int>(rowBytes));
}

std::unique_ptr<PictureTexture> SoftwareBackend::CreatePictureTexture() {
    return std::make_unique<SoftwarePictureTexture>();
}

} // namespace orvane
