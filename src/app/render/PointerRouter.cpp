/*
 * Keeps the state of one press from Down to Up or Cancel and turns it into calls on the controls
 * under it. Down picks the targets, Move may turn the press into a scroll drag and give up the
 * tap, and Up clicks when the tap's target is still under the pointer. A press that finds a
 * dropdown open goes to its list instead, and then only the rows at down and up matter. Targets
 * are held as Refs and tested before use, as a control may go away between two events.
 */
#include "app/render/PointerRouter.h"

#include "app/render/CanvasScaler.h"
#include "app/render/DisplayList.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/HoldTrigger.h"
#include "platform/ui/MaterialDropdown.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Toggle.h"

#include <cmath>

namespace orvane {

void PointerRouter::SetMetrics(float pixelsPerUnit, ClipRect window) {
    _pixelsPerUnit = pixelsPerUnit;
    _window = window;
}

void PointerRouter::SetBlocked(bool blocked) {
    // The renderer calls this on each Draw, so only the change to blocked cancels the press.
    if (blocked && !_blocked)
        Cancel();
    _blocked = blocked;
}

DropdownLayout PointerRouter::OpenDropdownLayout(const DisplayList& list) const {
    const int index = list.expandedDropdown();
    if (index < 0)
        return {};
    const DisplayItem& item = list.items()[static_cast<size_t>(index)];
    const float rowHeight = kDropdownRowDp * CanvasScaler::kUnitsPerDp * _pixelsPerUnit;
    return DropdownLayout::Place(ClipRect::Bounds(item.toWindow, item.rect),
                                 static_cast<int>(item.dropdown->options.size()), rowHeight, _window);
}

PointerRouter::Targets PointerRouter::TargetsAt(const DisplayList& list, Vector2 at) const {
    Targets found;
    const auto& items = list.items();
    // The three kinds are filled independently, each by the first item that has it on the way to
    // the root: a button inside a scroll rect gives the button as tap and the rect as scroll. A
    // negative parent ends the walk.
    for (int index = list.HitTest(at); index >= 0; index = items[static_cast<size_t>(index)].parent) {
        const DisplayItem& item = items[static_cast<size_t>(index)];
        if (!found.tap) {
            if (item.button)
                found.tap = Ref<Component>(*item.button);
            else if (item.toggle)
                found.tap = Ref<Component>(*item.toggle);
            else if (item.dropdown)
                found.tap = Ref<Component>(*item.dropdown);
        }
        if (!found.hold && item.hold)
            found.hold = item.hold;
        if (!found.scroll && item.scroll)
            found.scroll = item.scroll;
    }
    return found;
}

void PointerRouter::Down(const DisplayList& list, Vector2 at) {
    Reset();
    if (_blocked)
        return;
    _down = true;
    _downAt = _lastAt = at;
    if (const int open = list.expandedDropdown(); open >= 0) {
        // The list is the last frame's; the dropdown may have closed since.
        MaterialDropdown* dropdown = list.items()[static_cast<size_t>(open)].dropdown;
        if (dropdown->IsAlive() && dropdown->expanded()) {
            _dropdown = dropdown;
            _dropdownRow = OpenDropdownLayout(list).RowAt(at);
            return;
        }
    }
    _targets = TargetsAt(list, at);
    if (HoldTrigger* hold = _targets.hold.get())
        _scene.Guarded(hold, "Hold", [hold] { hold->Hold(); });
}

void PointerRouter::BeginDrag(const DisplayList& list) {
    ScrollRect& scroll = *_targets.scroll;
    // Drag deltas are in the content's parent space, where its anchored position lives.
    const RectTransform* space = scroll.content ? scroll.content->parentRect() : nullptr;
    // This default stays when no item matches or the matching transform has no inverse.
    _windowToContent = {};
    for (const DisplayItem& item : list.items()) {
        if (item.rectTransform == space || (!space && item.scroll == &scroll)) {
            if (auto inverse = item.toWindow.Inverse())
                _windowToContent = *inverse;
            break;
        }
    }
    _dragging = true;
    // Without a tap target, Up cannot click at the end of a drag.
    _targets.tap = {};
    _scene.Guarded(&scroll, "BeginDrag", [&scroll] { scroll.BeginDrag(); });
}

void PointerRouter::Move(const DisplayList& list, Vector2 at) {
    if (!_down || _dropdown)
        return;
    if (!_dragging) {
        const Vector2 travel = at - _downAt;
        const float threshold = kDragThresholdDp * CanvasScaler::kUnitsPerDp * _pixelsPerUnit;
        // Travel is measured from the down point, so slow moves add up. _lastAt stays there until
        // the drag starts, so the first delta makes up for the whole distance: with a threshold of
        // 16 pixels, moves from 100 to 110 and then 118 give one delta of 18.
        if (!_targets.scroll || _targets.hold || std::hypot(travel.x, travel.y) <= threshold)
            return;
        BeginDrag(list);
    }
    const Vector2 delta = _windowToContent.ApplyVector(at - _lastAt);
    _lastAt = at;
    if (ScrollRect* scroll = _targets.scroll.get())
        _scene.Guarded(scroll, "Drag", [scroll, delta] { scroll->Drag(delta); });
}

void PointerRouter::Up(const DisplayList& list, Vector2 at) {
    if (!_down)
        return;
    if (MaterialDropdown* dropdown = _dropdown.get()) {
        const int row = OpenDropdownLayout(list).RowAt(at);
        // Down and up must agree: the same row selects, both outside the rows closes. A press that
        // slides from one row to another, or off the list, changes nothing and leaves it open.
        if (row >= 0 && row == _dropdownRow)
            _scene.Guarded(dropdown, "Select", [dropdown, row] { dropdown->Select(row); });
        else if (row < 0 && _dropdownRow < 0)
            dropdown->Collapse();
        Reset();
        return;
    }
    // Copied, and the tap decided, before Cancel clears the targets and the drag flag. Cancel
    // comes before the click so that a held control is released first.
    const Targets targets = _targets;
    const bool tapped = !_dragging && targets.tap && TargetsAt(list, at).tap == targets.tap;
    Cancel();
    if (!tapped)
        return;
    // Fetched only now, because the Release or EndDrag call in Cancel may have removed the
    // control.
    Component* tap = targets.tap.get();
    if (!tap)
        return;
    _scene.Guarded(tap, "Press", [tap] {
        if (auto* button = dynamic_cast<Button*>(tap))
            button->Press();
        else if (auto* toggle = dynamic_cast<Toggle*>(tap))
            toggle->Press();
        else if (auto* dropdown = dynamic_cast<MaterialDropdown*>(tap);
                 dropdown && CanvasGroup::AllowsInput(*dropdown))
            dropdown->Expand();
    });
}

void PointerRouter::Cancel() {
    if (HoldTrigger* hold = _targets.hold.get())
        _scene.Guarded(hold, "Release", [hold] { hold->Release(); });
    // Only a drag that has begun is ended, which keeps BeginDrag and EndDrag in pairs.
    if (ScrollRect* scroll = _targets.scroll.get(); scroll && _dragging)
        _scene.Guarded(scroll, "EndDrag", [scroll] { scroll->EndDrag(); });
    Reset();
}

void PointerRouter::Reset() {
    _down = false;
    _dragging = false;
    _targets = {};
    _dropdown = {};
    _dropdownRow = -1;
}

void PointerRouter::Wheel(const DisplayList& list, Vector2 at, Vector2 steps) {
    if (_blocked || _dropdown)
        return;
    if (ScrollRect* scroll = TargetsAt(list, at).scroll.get())
        _scene.Guarded(scroll, "Scroll", [scroll, steps] { scroll->Scroll(steps); });
}

const GameObject* PointerRouter::pressedObject() const {
    if (!_down || _dragging)
        return nullptr;
    const Component* tap = _targets.tap.get();
    return tap ? &tap->gameObject() : nullptr;
}

} // namespace orvane
