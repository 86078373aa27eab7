/*
 * Derives a UI rectangle from its anchors, pivot and size delta on each call, with nothing cached.
 * Sizes resolve up the parent chain, because rect() first asks the parent for its own rect(). The
 * setters write back into sizeDelta and anchoredPosition, which the getters read.
 */
#include "platform/ui/RectTransform.h"

#include "platform/runtime/GameObject.h"

namespace orvane {

namespace {

Vector2 Lerp(Vector2 from, Vector2 to, Vector2 t) {
    return {from.x + (to.x - from.x) * t.x, from.y + (to.y - from.y) * t.y};
}

Rect ParentRectOf(const RectTransform& child) {
    const RectTransform* parent = child.parentRect();
    return parent ? parent->rect() : Rect{};
}

} // namespace

void RectTransform::MarkForLayout() {
    if (GameObject* parent = gameObject().parent())
        parent->MarkChildrenChanged();
}

RectTransform* RectTransform::parentRect() const {
    const GameObject* parent = gameObject().parent();
    return parent ? parent->GetComponent<RectTransform>() : nullptr;
}

Rect RectTransform::rect() const {
    const Vector2 parentSize = ParentRectOf(*this).size();
    // A parent 200 wide, anchors 0 to 1 and a sizeDelta of -20 give 180; equal anchors leave just
    // sizeDelta.
    const Vector2 size = Vector2::Scale(parentSize, anchorMax - anchorMin) + sizeDelta;
    return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

Rect RectTransform::RectInParent() const {
    const Rect own = rect();
    const Vector3 at = localPosition();
    return {at.x + own.x, at.y + own.y, own.width, own.height};
}

Vector2 RectTransform::AnchorReference() const {
    const Rect parent = ParentRectOf(*this);
    const Vector2 anchorAtPivot = Lerp(anchorMin, anchorMax, pivot);
    // The parent's position() is its corner relative to its pivot, so the result is measured from
    // that pivot too.
    return parent.position() + Vector2::Scale(parent.size(), anchorAtPivot);
}

Vector2 RectTransform::offsetMin() const {
    return anchoredPosition - Vector2::Scale(sizeDelta, pivot);
}

Vector2 RectTransform::offsetMax() const {
    return anchoredPosition + Vector2::Scale(sizeDelta, Vector2{1, 1} - pivot);
}

void RectTransform::SetOffsetMin(Vector2 value) {
    // Taken before sizeDelta changes, since offsetMin() reads it. With pivot 0.5, a shift of 10
    // shrinks the size by 10 and moves the pivot by 5, so offsetMax() stays put.
    const Vector2 shift = value - offsetMin();
    sizeDelta -= shift;
    anchoredPosition += Vector2::Scale(shift, Vector2{1, 1} - pivot);
}

void RectTransform::SetOffsetMax(Vector2 value) {
    const Vector2 shift = value - offsetMax();
    sizeDelta += shift;
    anchoredPosition += Vector2::Scale(shift, pivot);
}

Vector3 RectTransform::localPosition() const {
    const Vector2 at = AnchorReference() + anchoredPosition;
    return {at.x, at.y, _localZ};
}

void RectTransform::SetLocalPosition(Vector3 position) {
    // Inverts localPosition(); a later change of anchors or parent size moves the object.
    anchoredPosition = Vector2{position.x, position.y} - AnchorReference();
    _localZ = position.z;
}

} // namespace orvane
