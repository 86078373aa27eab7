#pragma once

#include "platform/runtime/Component.h"
#include "platform/ui/Geometry.h"

namespace orvane {

// The rectangle of a UI object in the usual anchor model. The anchors are fractions of the parent's
// rectangle; the object's size is the anchors' span plus `sizeDelta`; `anchoredPosition` is the
// pivot's offset from the anchor reference point (the anchors' point at the pivot's fractions).
//
// The parent is the nearest RectTransform on the parent object. An object without one (the canvas
// root) measures against an empty parent rectangle at the origin, so its rectangle is `sizeDelta`
// around `anchoredPosition`: the window gives the canvas root its size that way.
//
//   rt.anchorMin = {0, 0}; rt.anchorMax = {1, 1}; rt.sizeDelta = {-20, -20};  // 10-unit margin
class RectTransform final : public Component {
public:
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 anchoredPosition;
    Vector2 sizeDelta{100, 100};
    Vector3 localScale = Vector3::One();
    // Turn about the axis out of the screen, in degrees, counter-clockwise positive.
    float localRotationZ = 0;

    // Tells a layout group on the parent object that this rectangle was changed by hand: the group
    // lays its children out again at the end of the frame (it does not watch their rectangles).
    void MarkForLayout();

    // The parent object's RectTransform, or null for a root.
    RectTransform* parentRect() const;

    // The rectangle in the object's own space: its lower-left corner relative to the pivot, and its size.
    Rect rect() const;
    // The same rectangle in the parent's space (before this object's turn and scale).
    Rect RectInParent() const;

    // Lower-left and upper-right corners relative to the lower-left and upper-right anchors.
    Vector2 offsetMin() const;
    Vector2 offsetMax() const;
    // Moves one corner and keeps the other where it is.
    void SetOffsetMin(Vector2 value);
    void SetOffsetMax(Vector2 value);

    // The pivot's position in the parent's space (from the parent's pivot), and the depth.
    Vector3 localPosition() const;
    void SetLocalPosition(Vector3 position);

private:
    // Where anchoredPosition is measured from, in the parent's space.
    Vector2 AnchorReference() const;

    float _localZ = 0;
};

} // namespace orvane
