#pragma once

#include "platform/device/WindowMode.h"

struct SDL_Window;

namespace orvane {

// The window mode bound to an SDL window: full screen is the desktop's (the window takes the
// whole screen at the screen's own resolution, SDL_WINDOW_FULLSCREEN_DESKTOP). The window
// installs it while it is open. A switch the system refuses is a warning, and the mode stays.
// Main thread.
class SdlWindowMode final : public WindowMode {
public:
    void Attach(SDL_Window* window) { _window = window; }
    void SetFullScreen(bool fullScreen) override;

private:
    SDL_Window* _window = nullptr;
};

} // namespace orvane
