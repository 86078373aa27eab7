#pragma once

// Whether the screen may dim and sleep while the program runs. This base class only records the
// choice; the window replaces it with one that also tells the display system. Starts allowed, so
// the system's own sleep setting applies until someone says otherwise.
//
// Main thread only.
//
//   ScreenSleep::Current().SetSleepAllowed(false);   // keep the screen on
namespace orvane {

class ScreenSleep {
public:
    virtual ~ScreenSleep() = default;

    virtual void SetSleepAllowed(bool allowed) { _allowed = allowed; }
    virtual bool IsSleepAllowed() const { return _allowed; }

    // The process-wide instance: the one installed last, or a built-in recorder.
    static ScreenSleep& Current();
    // Makes `replacement` the current instance (not owned; it must outlive its use). Null puts the
    // built-in recorder back.
    static void Install(ScreenSleep* replacement);

private:
    bool _allowed = true;
};

} // namespace orvane
