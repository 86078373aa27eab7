#include "app/render/Window.h"

#include "app/render/CanvasScaler.h"
#include "app/render/SceneRenderer.h"
#include "app/render/Screenshot.h"
#include "app/render/Theme.h"
#include "platform/runtime/FrameLoop.h"
#include "platform/runtime/MainThreadQueue.h"
#include "platform/runtime/Scene.h"

#include <GL/gl.h>
#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <cmath>
#include <cstdlib>
#include <imgui.h>
#include <stdexcept>

namespace orvane {

namespace {

constexpr const char* kSoftwareRasterThreads = "1";

std::runtime_error SdlFailure(const std::string& what) {
    return std::runtime_error(what + ": " + SDL_GetError());
}

ImVec4 ToImVec4(Color color) {
    return {color.r, color.g, color.b, color.a};
}

int CeilMilliseconds(Duration wait) {
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(wait).count();
    return static_cast<int>(std::clamp<long long>(ms, 1, 60'000));
}

} // namespace

Window::Window(const Options& options)
    : _atlas(std::make_unique<ImFontAtlas>()), _fonts(FontFiles::Locate(options.fontFolders), *_atlas) {
    try {
        // The screen-sleep switch decides about the screen saver, not SDL's default.
        SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
        PrepareEnvironment();
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
            throw SdlFailure("cannot start SDL video");
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
        _window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                   options.width, options.height,
                                   SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!_window)
            throw SdlFailure("cannot open the window");
        SDL_SetWindowMinimumSize(_window, 320, 320);
        _context = SDL_GL_CreateContext(_window);
        if (!_context)
            throw SdlFailure("cannot create an OpenGL 3.3 context");
        SDL_GL_MakeCurrent(_window, _context);
        SDL_GL_SetSwapInterval(1); // where the driver can; FrameGate paces frames anyway

        ImGui::CreateContext(_atlas.get());
        _imgui = true;
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr; // nothing is kept between runs
        io.LogFilename = nullptr;
        if (!ImGui_ImplSDL2_InitForOpenGL(_window, _context) ||
            !ImGui_ImplOpenGL3_Init("#version 330 core") || !ImGui_ImplOpenGL3_CreateDeviceObjects())
            throw std::runtime_error("cannot start the ImGui backends");
        // The backend made an RGBA texture of the (still empty) atlas; the fonts go into the
        // window's own one-channel texture instead (FontTexture).
        ImGui_ImplOpenGL3_DestroyFontsTexture();
        _fontTexture.emplace();

        _wakeEvent = SDL_RegisterEvents(1);
        if (_wakeEvent == static_cast<uint32_t>(-1))
            throw SdlFailure("cannot register the wake event");

        _screenSleep.SetSleepAllowed(ScreenSleep::Current().IsSleepAllowed());
        ScreenSleep::Install(&_screenSleep);
    } catch (...) {
        Teardown();
        throw;
    }
}

bool Window::ShowError(const std::string& title, const std::string& text) {
    return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(), nullptr) == 0;
}

void Window::PrepareEnvironment() {
    // Mesa's software rasteriser (llvmpipe) starts a thread per core and wakes them all for
    // every frame; for this window's draws the hand-offs cost more CPU than they save. An
    // explicit LP_NUM_THREADS wins; hardware drivers ignore it.
    setenv("LP_NUM_THREADS", kSoftwareRasterThreads, 0);
}

Window::~Window() {
    Teardown();
}

void Window::Teardown() {
    if (ScreenSleep* current = &ScreenSleep::Current(); current == &_screenSleep) {
        ScreenSleep::Install(nullptr);
        ScreenSleep::Current().SetSleepAllowed(_screenSleep.IsSleepAllowed());
    }
    _fontTexture.reset();
    if (_imgui) {
        if (ImGui::GetIO().BackendRendererUserData)
            ImGui_ImplOpenGL3_Shutdown();
        if (ImGui::GetIO().BackendPlatformUserData)
            ImGui_ImplSDL2_Shutdown();
        ImGui::DestroyContext();
        _imgui = false;
    }
    if (_context)
        SDL_GL_DeleteContext(_context);
    if (_window)
        SDL_DestroyWindow(_window);
    _context = nullptr;
    _window = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

Vector2 Window::size() const {
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(_window, &width, &height);
    return {static_cast<float>(width), static_cast<float>(height)};
}

void Window::SaveScreenshot(const std::filesystem::path& path) const {
    int width = 0;
    int height = 0;
    SDL_GL_GetDrawableSize(_window, &width, &height);
    SaveFramebufferPng(path, width, height);
}

void Window::Run(const Frames& frames, SceneRenderer& renderer) {
    _frames = &frames;
    _open = true;
    // The handler runs on posting threads, possibly while the window closes: it holds its flag
    // itself and touches nothing of the window.
    _wakePending = std::make_shared<std::atomic<bool>>(false);
    frames.queue.SetWakeHandler([pending = _wakePending, type = _wakeEvent] {
        // One wake event in flight is enough: the frame drains everything posted until then.
        if (pending->exchange(true))
            return;
        SDL_Event wake{};
        wake.type = type;
        SDL_PushEvent(&wake);
    });
    frames.loop.SetRenderer([this, &renderer] { DrawFrame(renderer); });

    SDL_Event event;
    while (_open) {
        while (_open && SDL_PollEvent(&event))
            HandleEvent(event, renderer);
        if (!_open)
            break;
        const auto wait = _gate.NextFrameIn(frames.clock.Now(), DeadlineIn(renderer), Busy(renderer));
        if (wait && *wait <= Duration{0}) {
            Step();
            continue;
        }
        const Duration waitStart = frames.clock.Now();
        const int got = wait ? SDL_WaitEventTimeout(&event, CeilMilliseconds(*wait)) : SDL_WaitEvent(&event);
        // A wait longer than frame pacing (which never exceeds a frame interval) was idle time:
        // it owes the scene no fixed steps, so a fade begun by what woke the loop starts from its
        // first step.
        if (frames.clock.Now() - waitStart > 2 * frames.scene.fixedStep())
            frames.loop.SkipBacklog();
        if (got)
            HandleEvent(event, renderer);
    }

    frames.queue.SetWakeHandler({});
    frames.loop.SetRenderer({});
    _frames = nullptr;
}

void Window::Step() {
    _lastStepStart = _frames->clock.Now();
    _frames->loop.Step();
}

bool Window::IdledSinceLastStep() const {
    return _frames->clock.Now() - _lastStepStart > 2 * _frames->scene.fixedStep();
}

bool Window::Busy(const SceneRenderer& renderer) const {
    if (renderer.Moving() || !_frames->queue.Empty())
        return true;
    for (const auto& probe : _busyProbes)
        if (probe())
            return true;
    return false;
}

std::optional<Duration> Window::DeadlineIn(const SceneRenderer& renderer) const {
    std::optional<Duration> next = _frames->scene.scheduler().NextDeadline();
    if (const auto change = renderer.NextChange(); change && (!next || *change < *next))
        next = change;
    if (!next)
        return std::nullopt;
    // Scene time stood at the start of the last frame; real time has moved on since.
    const Duration sceneNow = _frames->scene.now() + (_frames->clock.Now() - _lastStepStart);
    return std::max(Duration{0}, *next - sceneNow);
}

void Window::HandleEvent(const SDL_Event& event, SceneRenderer& renderer) {
    ImGui_ImplSDL2_ProcessEvent(&event);
    const Duration now = _frames->clock.Now();
    PointerRouter& pointer = renderer.pointer();
    const auto at = [](int x, int y) { return Vector2{static_cast<float>(x), static_cast<float>(y)}; };
    switch (event.type) {
    case SDL_QUIT:
        _open = false;
        return;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE)
            _open = false;
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
            pointer.Cancel();
        _gate.Woken(now);
        return;
    case SDL_MOUSEBUTTONDOWN:
        if (event.button.button != SDL_BUTTON_LEFT)
            return;
        // After an idle wait, first a frame that runs what the wait owes (fixed steps) and shows
        // the current layout, so that the press lands on what is there now.
        if (IdledSinceLastStep())
            Step();
        pointer.Down(renderer.displayList(), at(event.button.x, event.button.y));
        _gate.Woken(now);
        return;
    case SDL_MOUSEBUTTONUP:
        if (event.button.button != SDL_BUTTON_LEFT)
            return;
        pointer.Up(renderer.displayList(), at(event.button.x, event.button.y));
        _gate.Woken(now);
        return;
    case SDL_MOUSEMOTION:
        if (pointer.active())
            pointer.Move(renderer.displayList(), at(event.motion.x, event.motion.y));
        if (pointer.active() || ImGui::GetIO().WantCaptureMouse)
            _gate.Woken(now);
        return;
    case SDL_MOUSEWHEEL: {
        int x = 0;
        int y = 0;
        SDL_GetMouseState(&x, &y);
        const float flip = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
        pointer.Wheel(renderer.displayList(), at(x, y),
                      Vector2{event.wheel.preciseX, event.wheel.preciseY} * flip);
        _gate.Woken(now);
        return;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_TEXTINPUT:
        _gate.Woken(now);
        return;
    default:
        if (event.type == _wakeEvent) {
            *_wakePending = false;
            _gate.Woken(now);
        }
        return;
    }
}

bool Window::RebuildFontsIfScaled() {
    int width = 0;
    int height = 0;
    SDL_GL_GetDrawableSize(_window, &width, &height);
    const CanvasScaler fit({static_cast<float>(width), static_cast<float>(height)});
    if (!fit.valid() || !_fonts.Rebuild(fit.scale()))
        return false;
    ImGuiIO& io = ImGui::GetIO();
    io.FontDefault = _fonts.DefaultFont();
    // Glyphs are rasterised in framebuffer pixels and at the atlas's larger size; ImGui lays its
    // text out in window units at the modal text size.
    const Vector2 points = size();
    const float pointsPerPixel = points.x > 0 ? points.x / static_cast<float>(width) : 1.0f;
    io.FontGlobalScale = pointsPerPixel * FontSet::kModalTextSize / FontSet::kTextSizes.back();
    ApplyStyle();
    return true;
}

void Window::ApplyStyle() {
    ImGuiStyle style;
    ImGui::StyleColorsDark(&style);
    style.WindowRounding = 12;
    style.FrameRounding = 8;
    style.WindowBorderSize = 0;
    style.WindowTitleAlign = {0.5f, 0.5f};
    style.Colors[ImGuiCol_WindowBg] = ToImVec4(theme::kSurface);
    style.Colors[ImGuiCol_TitleBg] = style.Colors[ImGuiCol_TitleBgActive] = ToImVec4(theme::kSurface);
    style.Colors[ImGuiCol_Text] = ToImVec4(theme::kOnSurface);
    style.Colors[ImGuiCol_Button] = ToImVec4({theme::kAccent.r, theme::kAccent.g, theme::kAccent.b, 0.85f});
    style.Colors[ImGuiCol_ButtonHovered] = ToImVec4(theme::kAccent);
    style.Colors[ImGuiCol_ButtonActive] =
        ToImVec4({theme::kAccent.r * 0.8f, theme::kAccent.g * 0.8f, theme::kAccent.b * 0.8f, 1});
    // ImGui's sizes suit its 13-pixel default font; scale them to ours.
    const ImFont* font = _fonts.DefaultFont();
    style.ScaleAllSizes(font->FontSize * ImGui::GetIO().FontGlobalScale / 13.0f);
    ImGui::GetStyle() = style;
}

void Window::DrawFrame(SceneRenderer& renderer) {
    const bool rebuilt = RebuildFontsIfScaled();
    if (rebuilt)
        _fontTexture->Upload(*_atlas);
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    renderer.Draw(size());
    ImGui::Render();

    int width = 0;
    int height = 0;
    SDL_GL_GetDrawableSize(_window, &width, &height);
    glViewport(0, 0, width, height);
    const Color clear = renderer.clearColor();
    glClearColor(clear.r, clear.g, clear.b, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    if (_afterDraw)
        _afterDraw();
    SDL_GL_SwapWindow(_window);
    _gate.Drawn(_frames->clock.Now(), renderer.fingerprint());
}

} // namespace orvane
