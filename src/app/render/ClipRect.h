#pragma once

#include "app/render/Affine2D.h"
#include "platform/ui/Geometry.h"

#include <algorithm>

namespace orvane {

// An axis-aligned region of the window, in pixels with y down: where a drawn object may show.
// Scroll areas narrow it for their content; a turned area clips to its bounding box.
struct ClipRect {
    float left = 0;
    float top = 0;
    float right = 0;
    float bottom = 0;

    // The bounding box of `rect` (in an object's own space) under `toWindow`.
    static ClipRect Bounds(const Affine2D& toWindow, Rect rect);

    constexpr bool empty() const { return !(right > left && bottom > top); }
    constexpr bool Contains(Vector2 p) const {
        return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
    }
    // The common part; empty (not negative) when they do not meet.
    constexpr ClipRect Intersect(const ClipRect& other) const {
        ClipRect both{std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
                      std::min(bottom, other.bottom)};
        if (both.empty())
            both.right = both.left, both.bottom = both.top;
        return both;
    }
    constexpr bool Overlaps(const ClipRect& other) const { return !Intersect(other).empty(); }
    friend constexpr bool operator==(const ClipRect&, const ClipRect&) = default;
};

} // namespace orvane
