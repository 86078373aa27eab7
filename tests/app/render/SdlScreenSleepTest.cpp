#include "app/render/SdlScreenSleep.h"

#include <SDL.h>
#include <cstdlib>
#include <gtest/gtest.h>

namespace orvane {
namespace {

// SDL's dummy video driver needs no display and keeps the screen saver state like any other.
TEST(SdlScreenSleep, SwitchesSdlsScreenSaver) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SdlScreenSleep sleep;
    for (const bool allowed : {false, true, false}) {
        sleep.SetSleepAllowed(allowed);
        EXPECT_EQ(sleep.IsSleepAllowed(), allowed);
        EXPECT_EQ(SDL_IsScreenSaverEnabled() == SDL_TRUE, allowed);
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

} // namespace
} // namespace orvane
