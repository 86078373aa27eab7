/*
 * Holds a pointer to the installed window mode and falls back to one built-in instance while it is
 * null.
 */
#include "platform/device/WindowMode.h"

namespace orvane {
namespace {

WindowMode* gInstalled = nullptr;

} // namespace

WindowMode& WindowMode::Current() {
    static WindowMode builtIn;
    return gInstalled ? *gInstalled : builtIn;
}

void WindowMode::Install(WindowMode* replacement) {
    gInstalled = replacement;
}

} // namespace orvane
