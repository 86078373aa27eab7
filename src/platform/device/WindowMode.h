#pragma once

// Whether the program's window covers the whole screen. This base class only records the choice;
// the window replaces it with one that also switches the desktop's window (on a handheld the
// window covers the screen anyway). Starts windowed.
//
// Main thread only.
//
//   WindowMode::Current().SetFullScreen(true);   // the window takes the whole screen
namespace orvane {

class WindowMode {
public:
    virtual ~WindowMode() = default;

    virtual void SetFullScreen(bool fullScreen) { _fullScreen = fullScreen; }
    bool IsFullScreen() const { return _fullScreen; }

    // The process-wide instance: the one installed last, or a built-in recorder.
    static WindowMode& Current();
    // Makes `replacement` the current instance (not owned; it must outlive its use). Null puts the
    // built-in recorder back.
    static void Install(WindowMode* replacement);

private:
    bool _fullScreen = false;
};

} // namespace orvane
