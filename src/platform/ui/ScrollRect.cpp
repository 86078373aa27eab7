/*
 * Moves the content by changing its anchoredPosition and then comparing its rectangle with the
 * view's. Drags, wheel turns and coasting all go through MoveContent, which clamps the move and
 * reports what it took back. LateUpdate measures the speed during a drag and, once EndDrag has
 * cleared the flag, uses that speed to coast.
 */
#include "platform/ui/ScrollRect.h"

#include "platform/runtime/Scene.h"

#include <algorithm>
#include <cmath>

namespace orvane {

namespace {

// How far the content must move on one axis to cover the view: a small content is pinned at
// `pinToMax` (the top) or at the minimum (the left).
float ClampOffset(float contentMin, float contentMax, float viewMin, float viewMax, bool pinToMax) {
    if (contentMax - contentMin <= viewMax - viewMin)
        return pinToMax ? viewMax - contentMax : viewMin - contentMin;
    // Here the content is larger than the view, so at most one edge can show a gap and one
    // correction closes it. A content minimum of 20 against a view minimum of 0 gives -20.
    if (contentMin > viewMin)
        return viewMin - contentMin;
    if (contentMax < viewMax)
        return viewMax - contentMax;
    return 0;
}

float NormalizedOnAxis(float contentMin, float contentSize, float viewMin, float viewSize) {
    const float hidden = contentSize - viewSize;
    // Content that fits has nothing hidden to divide by, so the answer is just one end or the
    // other.
    if (hidden <= 0)
        return viewMin > contentMin ? 1.0f : 0.0f;
    // Content 300 wide in a view of 100 hides 200; if 50 of that lies to the left, the position is
    // 50 / 200 = 0.25.
    return (viewMin - contentMin) / hidden;
}

// The inverse of NormalizedOnAxis, given as a shift from the present place. Values from 0 to 1
// keep the view covered.
float ShiftForNormalized(float value, float contentMin, float contentSize, float viewMin, float viewSize) {
    const float hidden = contentSize - viewSize;
    if (hidden <= 0)
        return 0;
    return (viewMin - value * hidden) - contentMin;
}

} // namespace

// The result is in the view's own space, measured from its pivot. It can be compared with
// content->RectInParent() only when the content is a direct child of the object whose rectangle is
// used here.
Rect ScrollRect::ViewRect() const {
    if (viewport)
        return viewport->rect();
    const auto* own = GetComponent<RectTransform>();
    if (!own)
        throw NullReferenceError("ScrollRect on '" + gameObject().Path() +
                                 "' has neither viewport nor RectTransform");
    return own->rect();
}

Vector2 ScrollRect::normalizedPosition() const {
    const Rect area = content->RectInParent();
    const Rect view = ViewRect();
    return {NormalizedOnAxis(area.x, area.width, view.x, view.width),
            NormalizedOnAxis(area.y, area.height, view.y, view.height)};
}

void ScrollRect::SetNormalizedPosition(Vector2 position) {
    const Rect area = content->RectInParent();
    const Rect view = ViewRect();
    Vector2 shift;
    if (horizontal)
        shift.x = ShiftForNormalized(position.x, area.x, area.width, view.x, view.width);
    if (vertical)
        shift.y = ShiftForNormalized(position.y, area.y, area.height, view.y, view.height);
    content->anchoredPosition += shift;
    // Stops any coasting, which would otherwise carry the content away from the position just set.
    velocity = {};
}

Vector2 ScrollRect::MoveContent(Vector2 delta) {
    RectTransform& moved = *content;
    moved.anchoredPosition += Vector2{horizontal ? delta.x : 0, vertical ? delta.y : 0};
    const Rect area = moved.RectInParent();
    const Rect view = ViewRect();
    const Vector2 back{horizontal ? ClampOffset(area.xMin(), area.xMax(), view.xMin(), view.xMax(), false)
                                  : 0,
                       vertical ? ClampOffset(area.yMin(), area.yMax(), view.yMin(), view.yMax(), true) : 0};
    moved.anchoredPosition += back;
    return back;
}

void ScrollRect::BeginDrag() {
    _dragging = true;
    velocity = {};
    // Starts the speed measurement from here, so movement before the drag is not counted.
    _previousPosition = content->anchoredPosition;
}

void ScrollRect::Drag(Vector2 delta) {
    if (_dragging)
        MoveContent(delta);
}

void ScrollRect::EndDrag() {
    _dragging = false;
}

void ScrollRect::Scroll(Vector2 wheelDelta) {
    velocity = {};
    // Showing more of the top means moving the content down, hence the minus sign on y.
    MoveContent(Vector2{wheelDelta.x, -wheelDelta.y} * scrollSensitivity);
}

void ScrollRect::LateUpdate() {
    if (!content)
        return;
    const float dt = scene().deltaTime();
    if (dt <= 0)
        return;
    if (_dragging) {
        // Smooths the measured speed over about a tenth of a second.
        const Vector2 measured = (content->anchoredPosition - _previousPosition) * (1.0f / dt);
        // At 60 frames a second this closes a sixth of the gap per frame. The cap at 1 keeps a
        // long frame from overshooting the measured speed.
        velocity += (measured - velocity) * std::min(1.0f, dt * 10);
    } else if (inertia && velocity != Vector2{}) {
        // Raising the rate to dt makes the slowdown independent of the frame rate: two half-second
        // steps leave the same speed as one full second.
        velocity = velocity * std::pow(decelerationRate, dt);
        // The decay alone only approaches zero, so speeds under one unit per second are cut off.
        if (std::abs(velocity.x) < 1)
            velocity.x = 0;
        if (std::abs(velocity.y) < 1)
            velocity.y = 0;
        const Vector2 back = MoveContent(velocity * dt);
        // A correction means the content met an edge, so that axis stops while the other may go
        // on.
        if (back.x != 0)
            velocity.x = 0;
        if (back.y != 0)
            velocity.y = 0;
    } else {
        velocity = {};
    }
    _previousPosition = content->anchoredPosition;
}

} // namespace orvane
