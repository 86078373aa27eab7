#pragma once

#include "app/render/FontSet.h"
#include "app/render/FrameGate.h"
#include "app/render/RenderBackend.h"
#include "app/render/SdlScreenSleep.h"
#include "app/render/SdlWindowMode.h"
#include "platform/runtime/Ref.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/HoldTrigger.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct ImFontAtlas;
struct SDL_Window;
union SDL_Event;

namespace orvane {

class Clock;
class FrameLoop;
class InputField;
class MainThreadQueue;
class Scene;
class SceneRenderer;

// The program's window: an SDL2 window with Dear ImGui on it, drawn with OpenGL 3 or on the CPU
// (RenderBackend, chosen by Options::renderer), the event pump, and the frame loop's idle strategy
// (FrameGate): frames are drawn while something moves, and otherwise the loop sleeps in SDL_WaitEventTimeout
// until the next timer or routine of the scene, an input event, or a post to the main-thread queue (which
// wakes it at once). While open it is the process's ScreenSleep switch (SDL's screen saver control) and
// its WindowMode (the desktop's full screen). Main thread only; one window per process.
//
//   Window window({.title = "Orvane Talk"});
//   SceneRenderer renderer(scene, window.fonts());
//   renderer.SetCanvas(canvas);
//   window.Run({loop, scene, queue, clock}, renderer);   // until the window is closed
class Window {
public:
    struct Options {
        std::string title = "Orvane Talk";
        int width = 540;
        int height = 960;
        std::vector<std::filesystem::path> fontFolders;
        RendererChoice renderer = RendererChoice::Auto;
    };
    // What Run drives: the app's frame loop and the scene, queue and clock it was built with.
    struct Frames {
        FrameLoop& loop;
        Scene& scene;
        MainThreadQueue& queue;
        const Clock& clock;
    };

    // Sets the environment the GL driver reads when it loads (the software rasteriser's thread
    // count, see docs/rendering.md). The constructor calls it; call it also at the top of main,
    // before other threads start, since setenv must not race with getenv.
    static void PrepareEnvironment();
    // Shows `text` in a message box titled `title` (for errors before any window exists: a program
    // started from a desktop launcher has no terminal). False when no display can show it.
    static bool ShowError(const std::string& title, const std::string& text);

    // Throws std::runtime_error when SDL, the renderer or the fonts cannot be set up. With
    // RendererChoice::Auto, a machine without OpenGL 3.3 gets the CPU renderer instead.
    explicit Window(const Options& options);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    FontSet& fonts() { return _fonts; }
    SDL_Window* handle() const { return _window; }
    // What draws the window.
    RendererKind renderer() const { return _backend->kind(); }
    // A texture for pictures (video frames) that this window can draw; destroy it before the window.
    std::unique_ptr<PictureTexture> CreatePictureTexture() { return _backend->CreatePictureTexture(); }
    // The window's size in ImGui display units (what the renderer draws in).
    Vector2 size() const;

    // Something the app knows to be moving although the picture may not show it yet (a video
    // playing, a countdown polled every frame): while any probe says so, frames keep running.
    void AddBusyProbe(std::function<bool()> busy) { _busyProbes.push_back(std::move(busy)); }
    // Saves the frame just drawn as a PNG file; from the after-draw callback. Throws
    // std::runtime_error when the file cannot be written.
    void SaveScreenshot(const std::filesystem::path& path) const;
    // The space key held presses `trigger` (the talk control), as a pointer held on it would; the
    // key's release, or the window losing focus, releases it.
    void SetSpaceHold(Ref<HoldTrigger> trigger) { _spaceHold = std::move(trigger); }
    // Called after each drawn frame, before it is shown (a screenshot, a test's check).
    void SetAfterDraw(std::function<void()> afterDraw) { _afterDraw = std::move(afterDraw); }
    // Called on the main thread when the back key (Escape, or a device's back key) goes down.
    void SetOnBack(std::function<void()> onBack) { _onBack = std::move(onBack); }
    // Draws the next frame in full, rows that did not change too (the CPU renderer keeps those).
    void RedrawAll() { _backend->RedrawAll(); }
    // Whether an SDL window event (SDL_WindowEventID) may leave the window showing less than was
    // drawn (shown, exposed, resized, and any event not known to keep the picture), so that the
    // next frame is drawn in full. Focus, the pointer entering or leaving, moves and hiding keep it.
    static bool LosesThePicture(uint8_t windowEvent);

    // Runs frames until the window is closed or Close is called.
    void Run(const Frames& frames, SceneRenderer& renderer);
    // Ends Run after the current frame; from the main thread.
    void Close() { _open = false; }

private:
    void OpenWindow(const Options& options, RendererKind kind);
    void Teardown();
    void HandleEvent(const SDL_Event& event, SceneRenderer& renderer);
    void Step();
    void DrawFrame(SceneRenderer& renderer);
    // Rasterises the fonts again when the canvas scale changed; true when it did.
    bool RebuildFontsIfScaled();
    void ApplyStyle();
    bool Busy(const SceneRenderer& renderer) const;
    // More than two fixed steps passed since the last frame began: the loop waited, not drew.
    bool IdledSinceLastStep() const;
    std::optional<Duration> DeadlineIn(const SceneRenderer& renderer) const;
    void HoldSpace(bool down);
    // A key that edits the focused text field.
    void EditField(InputField& field, std::int32_t key); // an SDL_Keycode
    // Text input on (the on-screen keyboard up) while a text field is focused.
    void FollowTextInput();

    std::unique_ptr<ImFontAtlas> _atlas;
    FontSet _fonts;
    SDL_Window* _window = nullptr;
    bool _imgui = false;
    std::unique_ptr<RenderBackend> _backend;
    uint32_t _wakeEvent = 0;
    std::function<void()> _onBack;
    std::shared_ptr<std::atomic<bool>> _wakePending = std::make_shared<std::atomic<bool>>(false);
    const Frames* _frames = nullptr; // during Run
    SdlScreenSleep _screenSleep;
    SdlWindowMode _windowMode;
    FrameGate _gate;
    std::vector<std::function<bool()>> _busyProbes;
    std::function<void()> _afterDraw;
    Ref<HoldTrigger> _spaceHold;
    bool _spaceHolding = false; // the key's press took
    bool _open = true;
    Duration _lastStepStart{0};
};

} // namespace orvane
