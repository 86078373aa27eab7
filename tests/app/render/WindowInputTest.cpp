// The window under SDL's dummy video driver (no display needed): a letter key reaches the scene's
// keyboard for the next frame only, and while open the window is the process's WindowMode, which
// switches SDL's desktop full screen.
#include "app/render/SceneRenderer.h"
#include "app/render/Window.h"
#include "platform/device/WindowMode.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/FrameLoop.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/MainThreadQueue.h"
#include "platform/runtime/Scene.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/RectTransform.h"

#include <SDL.h>
#include <cstdlib>
#include <gtest/gtest.h>
#include <vector>

namespace orvane {
namespace {

// The event goes into SDL's own queue, from which the window takes it as it would a real press.
// SDL_PushEvent returns 1 when the event was queued, 0 when a filter dropped it and a negative
// value on error, so only 1 passes. The ASSERT leaves just this helper; the calling test runs on.
void PushKey(SDL_Keycode key, bool repeat) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.repeat = repeat ? 1 : 0;
    event.key.keysym.sym = key;
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

class WindowInputTest : public ::testing::Test {
protected:
    // Runs once before the suite's first test, because SDL reads the variable when its video
    // subsystem starts.
    static void SetUpTestSuite() { setenv("SDL_VIDEODRIVER", "dummy", 1); }

    Scene scene;
    RealClock clock;
    MainThreadQueue queue;
    // Built from the three members above, so it must stay declared after them: members are
    // constructed in declaration order.
    FrameLoop loop{scene, clock, queue};
};

TEST_F(WindowInputTest, ALetterKeyIsDownForTheNextFrameOnly) {
    Window window({.title = "window input test",
                   .width = 320,
                   .height = 480,
                   .fontFolders = {},
                   .renderer = RendererChoice::Software});
    // Takes the window's fonts, so it is declared after the window and destroyed before it.
    SceneRenderer renderer(scene, window.fonts());
    GameObject& canvas = scene.CreateGameObject("Canvas");
    canvas.AddComponent<RectTransform>();
    renderer.SetCanvas(canvas);
    window.AddBusyProbe([] { return true; }); // frames back to back
    std::vector<bool> down;
    // The size of `down` serves as the frame counter. Each call samples the key first and pushes
    // afterwards, so an event pushed here can show in the next sample at the earliest.
    window.SetAfterDraw([&] {
        down.push_back(Keyboard::Of(scene).GetKeyDown('d'));
        if (down.size() == 2)
            PushKey(SDLK_d, false);
        if (down.size() == 4) {
            PushKey(SDLK_d, true); // a key held down repeats: no new press
            PushKey(SDLK_x, false);
        }
        if (down.size() == 6)
            window.Close();
    });
    window.Run({loop, scene, queue, clock}, renderer);
    // The press pushed after sample 2 gives true in sample 3 and is gone by sample 4. The repeat
    // of d and the press of x pushed after sample 4 leave samples 5 and 6 false.
    EXPECT_EQ(down, (std::vector<bool>{false, false, true, false, false, false}));
}

TEST_F(WindowInputTest, WhileOpenTheWindowIsTheWindowModeOfTheProcess) {
    WindowMode& builtIn = WindowMode::Current();
    {
        Window window({.title = "window mode test",
                       .width = 320,
                       .height = 480,
                       .fontFolders = {},
                       .renderer = RendererChoice::Software});
        ASSERT_NE(&WindowMode::Current(), &builtIn);
        WindowMode::Current().SetFullScreen(true);
        EXPECT_TRUE(WindowMode::Current().IsFullScreen());
        // SDL_WINDOW_FULLSCREEN_DESKTOP contains the SDL_WINDOW_FULLSCREEN bit plus one of its
        // own. Comparing with the whole mask therefore tells desktop full screen from the
        // exclusive kind.
        EXPECT_EQ(SDL_GetWindowFlags(window.handle()) & SDL_WINDOW_FULLSCREEN_DESKTOP,
                  SDL_WINDOW_FULLSCREEN_DESKTOP);
        WindowMode::Current().SetFullScreen(false);
        EXPECT_FALSE(WindowMode::Current().IsFullScreen());
        // Tests the bit that both kinds of full screen share, so zero rules out either.
        EXPECT_EQ(SDL_GetWindowFlags(window.handle()) & SDL_WINDOW_FULLSCREEN, 0u);
    }
    // The inner scope has destroyed the window by now, and the mode found at the start must be
    // current again.
    EXPECT_EQ(&WindowMode::Current(), &builtIn);
}

} // namespace
} // namespace orvane
