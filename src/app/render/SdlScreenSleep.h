#pragma once

#include "platform/device/ScreenSleep.h"

namespace orvane {

// The screen-sleep switch bound to SDL's screen saver control. The window installs it while it
// is open. Main thread.
class SdlScreenSleep final : public ScreenSleep {
public:
    void SetSleepAllowed(bool allowed) override;
};

} // namespace orvane
