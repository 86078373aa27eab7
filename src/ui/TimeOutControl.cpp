/*
 * Acts once at the start, so later changes to `screenTimeout` have no effect here.
 */
#include "ui/TimeOutControl.h"

#include "platform/device/ScreenSleep.h"

namespace orvane {

void TimeOutControl::Start() {
    if (!screenTimeout)
        ScreenSleep::Current().SetSleepAllowed(false);
}

} // namespace orvane
