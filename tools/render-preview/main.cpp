// orvane-render-preview: shows a small scene with the remote's renderer, for looking at the
// result and for the window tests (screenshot, CPU per frame). Not installed.
#include "PreviewScene.h"
#include "ShownWindow.h"
#include "app/render/SceneRenderer.h"
#include "app/render/Window.h"
#include "platform/device/ProcessCpuTime.h"
#include "platform/runtime/FrameLoop.h"

#include <CLI/CLI.hpp>
#include <SDL.h>
#include <cstdio>
#include <exception>
#include <thread>

namespace {

// Names the window when it is created and finds it again in SaveShownWindow, so both must use this
// one constant.
constexpr const char* kTitle = "Orvane Talk renderer preview";

// Posts a left press (or release) at the centre of the preview's first response button, for the
// next frame to handle as a touch.
void TapFirstButton(int width, int height, bool press) {
    SDL_Event event{};
    event.type = press ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = press ? SDL_PRESSED : SDL_RELEASED;
    // Multiplying before dividing keeps the integer result close: at a width of 540 this is 280 *
    // 540 / 1080 = 140.
    event.button.x = 280 * width / 1080; // the centre of (40, 1680)-(520, 1530), y up, of 1080 x 1920
    // Window y runs downwards: the button's centre is at 1605 from the bottom, so 1920 - 1605 =
    // 315 from the top. At a height of 960 that gives 157.
    event.button.y = 315 * height / 1920;
    SDL_PushEvent(&event);
}

} // namespace

int main(int argc, char** argv) {
    using namespace orvane;
    CLI::App app{"Shows a sample scene with the remote's renderer."};
    int width = 540;
    int height = 960;
    preview::PreviewOptions sceneOptions;
    int frames = 0;
    std::string screenshot;
    std::string shownScreenshot;
    bool measure = false;
    bool fullRedraw = false;
    bool tap = false;
    bool idleCheck = false;
    std::string rendererName = "auto";
    app.add_option("--width", width, "window width")->check(CLI::Range(320, 8192));
    app.add_option("--height", height, "window height")->check(CLI::Range(320, 8192));
    app.add_option("--buttons", sceneOptions.buttonCount, "response buttons on the board")
        ->check(CLI::Range(0, 400));
    app.add_flag("--dialog", sceneOptions.dialog, "show a modal window");
    app.add_flag("--dropdown-open", sceneOptions.dropdownOpen, "open the dropdown's list");
    app.add_option("--frames", frames, "draw this many frames, then quit (0: until closed)")
        ->check(CLI::Range(0, 100000));
    app.add_option("--screenshot", screenshot, "save the last frame as a PNG file (needs --frames)");
    app.add_option("--shown-screenshot", shownScreenshot,
                   "one frame after the last, save what the X display shows of the window as a PNG file "
                   "(needs --frames)");
    app.add_flag("--measure", measure, "draw every frame and print the CPU time per frame (needs --frames)");
    app.add_flag("--full-redraw", fullRedraw,
                 "draw every frame in full, rows that did not change too (as after a resize)");
    app.add_flag("--tap", tap, "press and release the first response button on alternate frames");
    app.add_flag("--idle-check", idleCheck,
                 "post from another thread at 0.5 s and 1.5 s, print the frames drawn in between, quit");
    app.add_option("--renderer", rendererName, "what draws the window: auto, opengl or software")
        ->check(CLI::IsMember({"auto", "opengl", "software"}));
    CLI11_PARSE(app, argc, argv);
    // These three act when the count of drawn frames reaches --frames, which never happens with 0.
    // Status 2 marks wrong usage, 1 a failure while running.
    if ((measure || !screenshot.empty() || !shownScreenshot.empty()) && frames == 0) {
        std::fprintf(stderr, "--screenshot, --shown-screenshot and --measure need --frames\n");
        return 2;
    }

    try {
        Scene scene;
        RealClock clock;
        MainThreadQueue queue;
        FrameLoop loop(scene, clock, queue);
        // The renderer name is dereferenced unchecked, so ParseRendererChoice must know every name
        // that IsMember admits above; extend both together.
        Window window({.title = kTitle,
                       .width = width,
                       .height = height,
                       .fontFolders = {},
                       .renderer = *ParseRendererChoice(rendererName)});
        SceneRenderer renderer(scene, window.fonts());
        renderer.SetCanvas(preview::BuildPreviewScene(scene, sceneOptions));

        // Both are shared by reference with the callbacks below, so they are declared ahead of
        // them and outlive window.Run.
        int drawn = 0;
        double cpuStart = 0;
        if (frames > 0)
            window.AddBusyProbe([] { return true; }); // counted frames: draw them back to back
        // Runs after each drawn frame and decides when a counted run ends. With --frames 10,
        // frames 1 to 9 return early and frame 10 saves the screenshot, prints the measurement and
        // closes the window; with --shown-screenshot the window stays open for frame 11, which
        // saves what the display shows.
        window.SetAfterDraw([&] {
            ++drawn;
            if (fullRedraw)
                window.RedrawAll();
            // Odd counts press and even ones release: the press is posted after frame 1, the
            // release after frame 2, and so on, so each following frame has a changed button to
            // draw.
            if (tap)
                TapFirstButton(width, height, drawn % 2 == 1);
            if (drawn == 2)
                cpuStart = ProcessCpuSeconds(); // after start-up and the first font upload
            if (frames == 0 || drawn < frames)
                return;
            // Reached only with --shown-screenshot, because otherwise the window was closed at the
            // last counted frame.
            if (drawn > frames) { // the last frame has been shown
                preview::SaveShownWindow(kTitle, shownScreenshot);
                window.Close();
                return;
            }
            if (!screenshot.empty())
                window.SaveScreenshot(screenshot);
            // The clock was read after frame 2, so the average covers drawn - 2 frames: --frames
            // 102 divides by 100. With 1 or 2 frames nothing is printed, which also avoids
            // dividing by zero. The factor 1000 turns seconds into milliseconds.
            if (measure && drawn > 2)
                std::printf("cpu per frame: %.3f ms over %d frames (%d buttons, %dx%d, %s, %s)\n",
                            (ProcessCpuSeconds() - cpuStart) * 1000 / (drawn - 2), drawn - 2,
                            sceneOptions.buttonCount, width, height,
                            RendererKindName(window.renderer()).data(),
                            fullRedraw ? "every frame drawn in full"
                            : tap      ? "the first button pressed and released, unchanged rows kept"
                                       : "unchanged rows kept");
            // Otherwise one more frame must be drawn before the display is read.
            if (shownScreenshot.empty())
                window.Close();
        });
        // Two posts a second apart into an idle window: each must wake it, and in between it
        // should draw next to nothing.
        std::jthread poster;
        int drawnAtFirstPost = 0;
        if (idleCheck) {
            // The thread only sleeps and posts; the counters are read inside the posted tasks, not
            // on this thread. The jthread is joined when the try block ends, before the queue and
            // window declared above it are destroyed, so closing the window early still waits for
            // the remaining sleeps.
            poster = std::jthread([&queue, &drawn, &drawnAtFirstPost, &window] {
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
                queue.Post([&] { drawnAtFirstPost = drawn; });
                std::this_thread::sleep_for(std::chrono::seconds(1));
                // If 3 frames were drawn by the first post and 5 by this one, it prints 2. Closing
                // the window here ends the run without --frames.
                queue.Post([&] {
                    std::printf("frames drawn between the posts: %d\n", drawn - drawnAtFirstPost);
                    window.Close();
                });
            });
        }
        // Blocks until the window is closed, by the user or by one of the callbacks above.
        window.Run({loop, scene, queue, clock}, renderer);
    } catch (const std::exception& failure) {
        // Failures in opening the window or building the scene end here as one line on stderr and
        // status 1.
        std::fprintf(stderr, "orvane-render-preview: %s\n", failure.what());
        return 1;
    }
    return 0;
}
