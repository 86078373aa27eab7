/*
 * Switches the SDL window first and tells the base class only if SDL did not refuse.
 */
#include "app/render/SdlWindowMode.h"

#include "platform/device/Log.h"

#include <SDL.h>

namespace orvane {

void SdlWindowMode::SetFullScreen(bool fullScreen) {
    // Without a window, only the base call runs.
    if (_window && SDL_SetWindowFullscreen(_window, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        log::Warning("cannot {} full screen: {}", fullScreen ? "enter" : "leave", SDL_GetError());
        return;
    }
    WindowMode::SetFullScreen(fullScreen);
}

} // namespace orvane
