#pragma once

#include "platform/runtime/Component.h"
#include "platform/ui/Geometry.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvane {

class Scene;

// The immediate-mode modal windows of the GUI pass. A component draws a window from its OnGUI on
// every pass it should be up; the call records the window for this frame and runs its content
// step, whose calls record the window's controls. The renderer draws what this frame recorded and
// reports button clicks back by window id and button order; a reported click makes that Button
// call return true once, in the next pass. A click that the next pass does not draw is dropped.
//
//   void OnGUI() override {
//       auto& gui = ModalWindow::Of(scene());
//       gui.Window(0, {x, y, 300, 100}, "Permissions Request Dialog", [&](ModalWindow::Content& window) {
//           window.Label("...");
//           if (window.Button("OK")) windowOpen = false;
//       });
//   }
class ModalWindow final : public Component {
public:
    enum class ControlKind { Label, Button };
    struct Control {
        ControlKind kind;
        std::string text;
    };
    // Whether the scene under a window still takes input while the window is up.
    enum class Input { Blocked, PassesThrough };

    struct WindowRecord {
        int id = 0;
        Rect rect;
        std::string title;
        std::vector<Control> controls;
        Input input = Input::Blocked;
    };

    // What a content step draws into.
    class Content {
    public:
        int windowId() const { return _record.id; }
        void Label(std::string text);
        // True when a click on this button (by its order among the window's buttons) was reported.
        bool Button(std::string text);

    private:
        friend class ModalWindow;
        Content(ModalWindow& owner, WindowRecord& record) : _owner(owner), _record(record) {}

        ModalWindow& _owner;
        WindowRecord& _record;
        size_t _buttons = 0;
    };

    // The screen in pixels, kept up to date by the window; the default serves headless runs.
    Vector2 screenSize{1280, 720};

    // The scene's window service (made on first use).
    static ModalWindow& Of(Scene& scene);

    // Draws window `id` for this frame and runs its content step. Returns the window's rectangle.
    Rect Window(int id, Rect rect, std::string title, const std::function<void(Content&)>& content,
                Input input = Input::Blocked);
    // True when a window up this frame blocks the scene's input.
    bool BlocksInput() const;

    // The windows drawn in this frame's pass, in drawing order.
    const std::vector<WindowRecord>& Windows() const;
    const WindowRecord* FindWindow(int id) const;

    // Reports a click on the `buttonIndex`-th button of window `windowId`.
    void Click(int windowId, size_t buttonIndex);
    // The same for the button labelled `text` in this frame's drawing; false when there is none.
    bool ClickButton(int windowId, std::string_view text);

private:
    using ButtonAddress = std::pair<int, size_t>;
    struct ReportedClick {
        ButtonAddress address;
        uint64_t frame;
    };

    // Starts a new pass when the frame has changed since the last window was drawn.
    void BeginPassIfNewFrame();
    bool ConsumeClick(ButtonAddress address);

    uint64_t _frame = 0;
    std::vector<WindowRecord> _windows;
    std::vector<ReportedClick> _reported; // for the next pass
    std::vector<ButtonAddress> _clicks;   // for this pass
};

} // namespace orvane
