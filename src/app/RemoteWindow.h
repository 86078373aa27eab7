#pragma once

#include "app/render/RendererChoice.h"

#include <functional>

namespace orvane {

class Clock;
class FrameLoop;
class GameObject;
class MainThreadQueue;
class Scene;

// The remote's scene in a window: opens the Window, draws the canvas with the SceneRenderer and
// runs the frame loop in it until the window is closed (or SDL's SIGINT / SIGTERM handling
// closes it). Main thread.
//
//   RemoteWindow::Run({scene, queue, loop, clock, canvas}, {.width = 540, .height = 960});  // until closed
class RemoteWindow {
public:
    struct Parts {
        Scene& scene;
        MainThreadQueue& queue;
        FrameLoop& loop;
        const Clock& clock;
        GameObject& canvas;
    };
    struct Options {
        int width = 540;
        int height = 960;
        RendererChoice renderer = RendererChoice::Auto;
    };

    // Throws std::runtime_error when the window cannot open (no display, no renderer, no fonts).
    // `quitRequested`, asked after every frame, closes the window when true (a quit action).
    static void Run(const Parts& parts, const Options& options, std::function<bool()> quitRequested = {});
};

} // namespace orvane
