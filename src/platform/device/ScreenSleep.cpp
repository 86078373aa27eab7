/*
 * Holds the process-wide instance as an unowned pointer, with a built-in recorder standing in for
 * null.
 */
#include "platform/device/ScreenSleep.h"

namespace orvane {
namespace {

ScreenSleep* gInstalled = nullptr;

} // namespace

ScreenSleep& ScreenSleep::Current() {
    static ScreenSleep builtIn;
    return gInstalled ? *gInstalled : builtIn;
}

void ScreenSleep::Install(ScreenSleep* replacement) {
    gInstalled = replacement;
}

} // namespace orvane
