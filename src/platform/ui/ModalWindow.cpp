/*
 * Runs windows that callers draw again every frame: Window records a window and calls its content,
 * which adds labels and buttons to the record. Clicks travel the other way: Click queues an
 * address of window id and button index, the next pass picks it up, and Button returns true when
 * it draws that address.
 */
#include "platform/ui/ModalWindow.h"

#include "platform/ui/SceneService.h"

#include <algorithm>

namespace orvane {

void ModalWindow::Content::Label(std::string text) {
    _record.controls.push_back({ControlKind::Label, std::move(text)});
}

// The index counts buttons only, in drawing order, so a click reaches the right button only if
// that order is the same in the next pass.
bool ModalWindow::Content::Button(std::string text) {
    _record.controls.push_back({ControlKind::Button, std::move(text)});
    return _owner.ConsumeClick({_record.id, _buttons++});
}

ModalWindow& ModalWindow::Of(Scene& scene) {
    return SceneService<ModalWindow>(scene);
}

// The first Window call of a frame starts the pass; later calls in that frame add to the same
// list.
void ModalWindow::BeginPassIfNewFrame() {
    if (_frame == scene().frameCount())
        return;
    _frame = scene().frameCount();
    _windows.clear();
    // Clicks reported since the previous frame's pass; older ones were for windows no longer up.
    _clicks.clear();
    // A pass at frame 10 takes clicks reported in frames 9 and 10 and drops those from frame 8.
    for (const ReportedClick& click : _reported)
        if (click.frame + 1 >= _frame)
            _clicks.push_back(click.address);
    _reported.clear();
}

Rect ModalWindow::Window(int id, Rect rect, std::string title, const std::function<void(Content&)>& content,
                         Input input) {
    BeginPassIfNewFrame();
    _windows.push_back({id, rect, std::move(title), {}, input});
    // Indexed, not referenced: a nested Window call may grow the list.
    const size_t index = _windows.size() - 1;
    // The content writes to this local record, which stays put if a nested window reallocates the
    // list. The slot pushed beforehand keeps the outer window ahead of nested ones.
    WindowRecord record = std::move(_windows[index]);
    Content drawing(*this, record);
    content(drawing);
    _windows[index] = std::move(record);
    return rect;
}

// If no window was drawn this frame, the records left from an earlier one are not shown.
const std::vector<ModalWindow::WindowRecord>& ModalWindow::Windows() const {
    static const std::vector<WindowRecord> none;
    return _frame == scene().frameCount() ? _windows : none;
}

bool ModalWindow::BlocksInput() const {
    const auto& windows = Windows();
    return std::any_of(windows.begin(), windows.end(),
                       [](const WindowRecord& window) { return window.input == Input::Blocked; });
}

// The pointer goes into the live list, so do not keep it across a Window call.
const ModalWindow::WindowRecord* ModalWindow::FindWindow(int id) const {
    const auto& windows = Windows();
    auto it =
        std::find_if(windows.begin(), windows.end(), [id](const auto& window) { return window.id == id; });
    return it == windows.end() ? nullptr : &*it;
}

void ModalWindow::Click(int windowId, size_t buttonIndex) {
    _reported.push_back({{windowId, buttonIndex}, scene().frameCount()});
}

// Must number buttons as Content::Button does: in Label, OK, Cancel, the Cancel button has index
// 1. With equal texts the first one is clicked.
bool ModalWindow::ClickButton(int windowId, std::string_view text) {
    const WindowRecord* window = FindWindow(windowId);
    if (!window)
        return false;
    size_t index = 0;
    for (const Control& control : window->controls) {
        if (control.kind != ControlKind::Button)
            continue;
        if (control.text == text) {
            Click(windowId, index);
            return true;
        }
        ++index;
    }
    return false;
}

bool ModalWindow::ConsumeClick(ButtonAddress address) {
    auto it = std::find(_clicks.begin(), _clicks.end(), address);
    if (it == _clicks.end())
        return false;
    // Removing the entry makes one reported click answer one Button call.
    _clicks.erase(it);
    return true;
}

} // namespace orvane
