#include "app/render/Window.h"

#include "app/render/CanvasScaler.h"
#include "app/render/GlBackend.h"
#include "app/render/SceneRenderer.h"
#include "app/render/SoftwareBackend.h"
#include "app/render/Theme.h"
#include "platform/device/Log.h"
#include "platform/runtime/FrameLoop.h"
#include "platform/runtime/MainThreadQueue.h"
#include "platform/runtime/Scene.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Keyboard.h"

#include <SDL.h>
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

        ImGui::CreateContext(_atlas.get());
        _imgui = true;
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr; // nothing is kept between runs
        io.LogFilename = nullptr;

        const RendererKind kind = ResolveRendererChoice(options.renderer);
        try {
            OpenWindow(options, kind);
        } catch (const std::runtime_error& failure) {
            if (kind != RendererKind::OpenGl || options.renderer != RendererChoice::Auto)
                throw;
            log::Warning("{}; drawing on the CPU instead", failure.what());
            _backend.reset();
            SDL_DestroyWindow(_window);
            _window = nullptr;
            OpenWindow(options, RendererKind::Software);
        }
        log::Debug("window drawn with {}", RendererKindName(_backend->kind()));

        _wakeEvent = SDL_RegisterEvents(1);
        if (_wakeEvent == static_cast<uint32_t>(-1))
            throw SdlFailure("cannot register the wake event");

        _screenSleep.SetSleepAllowed(ScreenSleep::Current().IsSleepAllowed());
        ScreenSleep::Install(&_screenSleep);
        _windowMode.Attach(_window);
        WindowMode::Install(&_windowMode);
    } catch (...) {
        Teardown();
        throw;
    }
}

void Window::OpenWindow(const Options& options, RendererKind kind) {
    uint32_t flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (kind == RendererKind::OpenGl) {
        GlBackend::SetWindowAttributes();
        flags |= SDL_WINDOW_OPENGL;
    }
    _window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                               options.width, options.height, flags);
    if (!_window)
        throw SdlFailure("cannot open the window");
    SDL_SetWindowMinimumSize(_window, 320, 320);
    if (kind == RendererKind::OpenGl)
        _backend = std::make_unique<GlBackend>(_window);
    else
        _backend = std::make_unique<SoftwareBackend>(_window);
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
    if (&WindowMode::Current() == &_windowMode)
        WindowMode::Install(nullptr);
    if (ScreenSleep* current = &ScreenSleep::Current(); current == &_screenSleep) {
        ScreenSleep::Install(nullptr);
        ScreenSleep::Current().SetSleepAllowed(_screenSleep.IsSleepAllowed());
    }
    _backend.reset();
    if (_imgui) {
        ImGui::DestroyContext();
        _imgui = false;
    }
    if (_window)
        SDL_DestroyWindow(_window);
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
    _backend->SavePng(path);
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
    FollowTextInput();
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

bool Window::LosesThePicture(uint8_t windowEvent) {
    switch (windowEvent) {
    case SDL_WINDOWEVENT_ENTER:
    case SDL_WINDOWEVENT_LEAVE:
    case SDL_WINDOWEVENT_FOCUS_GAINED:
    case SDL_WINDOWEVENT_FOCUS_LOST:
    case SDL_WINDOWEVENT_TAKE_FOCUS:
    case SDL_WINDOWEVENT_MOVED:
    case SDL_WINDOWEVENT_HIT_TEST:
    case SDL_WINDOWEVENT_CLOSE:
    case SDL_WINDOWEVENT_HIDDEN: // shown, restored or exposed again later, and drawn in full then
    case SDL_WINDOWEVENT_MINIMIZED:
        return false;
    default:
        return true;
    }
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
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
            pointer.Cancel();
            HoldSpace(false);
        }
        if (LosesThePicture(event.window.event))
            _backend->RedrawAll();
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
        // A focused text field takes the keys it edits with; its text comes as text input.
        if (InputField* field = InputField::FocusedIn(_frames->scene)) {
            if (event.type == SDL_KEYDOWN)
                EditField(*field, event.key.keysym.sym);
            _gate.Woken(now);
            return;
        }
        if (event.type == SDL_KEYDOWN && _onBack && event.key.repeat == 0 &&
            (event.key.keysym.sym == SDLK_ESCAPE || event.key.keysym.sym == SDLK_AC_BACK))
            _onBack();
        if (event.key.keysym.sym == SDLK_SPACE && !event.key.repeat) {
            // As for a press: after an idle wait, first the frame the wait owes.
            if (event.type == SDL_KEYDOWN && IdledSinceLastStep())
                Step();
            HoldSpace(event.type == SDL_KEYDOWN);
        }
        // Letters and digits, for the components that answer a key in the next frame.
        if (event.type == SDL_KEYDOWN && !event.key.repeat && _frames) {
            const SDL_Keycode key = event.key.keysym.sym;
            if ((key >= SDLK_a && key <= SDLK_z) || (key >= SDLK_0 && key <= SDLK_9))
                Keyboard::Of(_frames->scene).Press(static_cast<char>(key));
        }
        _gate.Woken(now);
        return;
    case SDL_TEXTINPUT:
        if (InputField* field = InputField::FocusedIn(_frames->scene))
            _frames->scene.Guarded(field, "Type", [field, &event] { field->Type(event.text.text); });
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

void Window::EditField(InputField& field, std::int32_t key) {
    switch (key) {
    case SDLK_BACKSPACE:
        _frames->scene.Guarded(&field, "Backspace", [&field] { field.Backspace(); });
        return;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        _frames->scene.Guarded(&field, "Submit", [&field] { field.Submit(); });
        return;
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:
        field.Blur();
        return;
    default:
        return;
    }
}

void Window::FollowTextInput() {
    const bool wanted = InputField::FocusedIn(_frames->scene) != nullptr;
    if (wanted == (SDL_IsTextInputActive() == SDL_TRUE))
        return;
    // On a touch screen this shows or hides the on-screen keyboard. SDL 2 has no way to ask for a
    // layout, so a field's numeric keyboard is the platform's text layout here.
    if (wanted)
        SDL_StartTextInput();
    else
        SDL_StopTextInput();
}

void Window::HoldSpace(bool down) {
    HoldTrigger* trigger = _spaceHold.get();
    if (!trigger)
        return;
    if (down && !_spaceHolding)
        _frames->scene.Guarded(trigger, "Hold", [this, trigger] { _spaceHolding = trigger->Hold(); });
    else if (!down && _spaceHolding) {
        _spaceHolding = false;
        _frames->scene.Guarded(trigger, "Release", [trigger] { trigger->Release(); });
    }
}

bool Window::RebuildFontsIfScaled() {
    const PixelSize pixels = _backend->drawableSize();
    const CanvasScaler fit({static_cast<float>(pixels.width), static_cast<float>(pixels.height)});
    if (!fit.valid() || !_fonts.Rebuild(fit.scale()))
        return false;
    ImGuiIO& io = ImGui::GetIO();
    io.FontDefault = _fonts.DefaultFont();
    // Glyphs are rasterised in framebuffer pixels and at the atlas's larger size; ImGui lays its
    // text out in window units at the modal text size.
    const Vector2 points = size();
    const float pointsPerPixel = points.x > 0 ? points.x / static_cast<float>(pixels.width) : 1.0f;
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
    style.Colors[ImGuiCol_Text] = ToImVec4(theme::kText);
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
    if (RebuildFontsIfScaled())
        _backend->UploadFonts(*_atlas);
    _backend->NewFrame();
    ImGui::NewFrame();
    renderer.Draw(size());
    ImGui::Render();
    _backend->Render(*ImGui::GetDrawData(), renderer.clearColor());
    if (_afterDraw)
        _afterDraw();
    _backend->Present();
    _gate.Drawn(_frames->clock.Now(), renderer.fingerprint());
}

} // namespace orvane
