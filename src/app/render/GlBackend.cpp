/*
 * Owns the GL context of an SDL window and runs ImGui's SDL2 and OpenGL 3 backends on it. A frame
 * goes through NewFrame, Render into the back buffer and Present, which swaps it to the window.
 * Start-up records each stage that succeeded, and Shutdown undoes just those stages, for a failed
 * constructor as well as for the destructor. Video pictures get textures of their own, which also
 * need the context when they are uploaded or destroyed.
 */
#include "app/render/GlBackend.h"

#include "app/render/Screenshot.h"

#include <GL/gl.h>
#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>
#include <stdexcept>
#include <vector>

namespace orvane {

namespace {

// A video picture in an RGBA texture whose storage stays while the size does.
class GlPictureTexture final : public PictureTexture {
public:
    ~GlPictureTexture() override {
        if (_texture)
            glDeleteTextures(1, &_texture);
    }

    void Upload(const uint8_t* rgba, int width, int height, int stride) override {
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
        // GL counts the row length in pixels, not bytes: a stride of 5120 becomes 1280. The stride
        // must therefore be a multiple of 4, and it may exceed width * 4 when rows are padded.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, stride / 4);
        // The remembered size starts at 0 × 0, so the first picture takes the other branch, which
        // allocates the storage that glTexSubImage2D needs.
        if (width == _width && height == _height) {
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        } else {
            _width = width;
            _height = height;
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        }
        // The row length is context state, not texture state: left set, it would apply to later
        // uploads of other textures too.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    }

    void* id() const override { return reinterpret_cast<void*>(static_cast<std::intptr_t>(_texture)); }

private:
    GLuint _texture = 0;
    int _width = 0;
    int _height = 0;
};

} // namespace

void GlBackend::SetWindowAttributes() {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // Render clears and draws colour only, so no depth or stencil bits are requested.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
}

GlBackend::GlBackend(SDL_Window* window) : _window(window) {
    try {
        _context = SDL_GL_CreateContext(_window);
        if (!_context)
            throw std::runtime_error(std::string("cannot create an OpenGL 3.3 context: ") + SDL_GetError());
        SDL_GL_MakeCurrent(_window, _context);
        SDL_GL_SetSwapInterval(1); // where the driver can; FrameGate paces frames anyway
        _platform = ImGui_ImplSDL2_InitForOpenGL(_window, _context);
        // The renderer backend is tried only once the platform backend has started; the two flags
        // tell Shutdown what there is to undo.
        _renderer = _platform && ImGui_ImplOpenGL3_Init("#version 330 core");
        // The device objects are created here instead of by the first NewFrame, so that the font
        // texture made with them can be dropped at once.
        if (!_renderer || !ImGui_ImplOpenGL3_CreateDeviceObjects())
            throw std::runtime_error("cannot start the ImGui backends");
        // The backend made an RGBA texture of the (still empty) atlas; the fonts go into the
        // backend's own one-channel texture instead (FontTexture).
        ImGui_ImplOpenGL3_DestroyFontsTexture();
        _fontTexture.emplace();
    } catch (...) {
        // A constructor that throws never gets its destructor run, so the stages already started
        // are undone here.
        Shutdown();
        throw;
    }
}

GlBackend::~GlBackend() {
    Shutdown();
}

void GlBackend::Shutdown() {
    // The order is the reverse of start-up: deleting the font texture and shutting down the
    // renderer both make GL calls, so the context goes last.
    _fontTexture.reset();
    if (_renderer)
        ImGui_ImplOpenGL3_Shutdown();
    if (_platform)
        ImGui_ImplSDL2_Shutdown();
    if (_context)
        SDL_GL_DeleteContext(_context);
    _renderer = _platform = false;
    _context = nullptr;
}

PixelSize GlBackend::drawableSize() const {
    PixelSize size;
    SDL_GL_GetDrawableSize(_window, &size.width, &size.height);
    return size;
}

void GlBackend::UploadFonts(ImFontAtlas& atlas) {
    _fontTexture->Upload(atlas);
}

void GlBackend::NewFrame() {
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
}

void GlBackend::Render(const ImDrawData& data, Color clear) {
    const PixelSize size = drawableSize();
    glViewport(0, 0, size.width, size.height);
    glClearColor(clear.r, clear.g, clear.b, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    ImGui_ImplOpenGL3_RenderDrawData(const_cast<ImDrawData*>(&data));
}

void GlBackend::Present() {
    SDL_GL_SwapWindow(_window);
}

void GlBackend::SavePng(const std::filesystem::path& path) const {
    const PixelSize size = drawableSize();
    if (size.width <= 0 || size.height <= 0)
        throw std::runtime_error("no framebuffer to save");
    const auto rowBytes = static_cast<size_t>(size.width) * 3;
    std::vector<uint8_t> pixels(rowBytes * static_cast<size_t>(size.height));
    // RGB rows are width * 3 bytes: at a width of 1001 that is 3003, and the default alignment of
    // 4 would write 3004 a row, past the end of the vector.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // This reads the back buffer by default, whose contents are undefined after a swap, so the
    // picture is there between Render and Present. For 1280 × 720 the writer then starts at byte
    // 719 * 3840 = 2760960 and steps by -3840.
    glReadPixels(0, 0, size.width, size.height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    // GL's rows run bottom-up; a PNG's top-down.
    SaveRgbPng(path, pixels.data() + rowBytes * static_cast<size_t>(size.height - 1), size.width, size.height,
               -static_cast<int>(rowBytes));
}

std::unique_ptr<PictureTexture> GlBackend::CreatePictureTexture() {
    return std::make_unique<GlPictureTexture>();
}

} // namespace orvane
