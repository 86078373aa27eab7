#pragma once

namespace orvane {

class RectTransform;

// Sets one edge of a rectangle as a distance from the matching anchor edge, inward positive.
class RectTransformExtensions {
public:
    static void SetLeft(RectTransform& rt, float left);
    static void SetRight(RectTransform& rt, float right);
    static void SetTop(RectTransform& rt, float top);
    static void SetBottom(RectTransform& rt, float bottom);
};

} // namespace orvane
