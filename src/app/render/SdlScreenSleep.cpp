/*
 * Passes the sleep switch on to SDL, where allowing sleep means enabling the screen saver.
 */
#include "app/render/SdlScreenSleep.h"

#include <SDL.h>

namespace orvane {

void SdlScreenSleep::SetSleepAllowed(bool allowed) {
    ScreenSleep::SetSleepAllowed(allowed);
    if (allowed)
        SDL_EnableScreenSaver();
    else
        SDL_DisableScreenSaver();
}

} // namespace orvane
