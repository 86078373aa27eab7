/*
 * Finds the upright window box around a rectangle that may be turned or flipped.
 */
#include "app/render/ClipRect.h"

namespace orvane {

ClipRect ClipRect::Bounds(const Affine2D& toWindow, Rect rect) {
    const Vector2 corners[] = {
        toWindow.Apply({rect.xMin(), rect.yMin()}), toWindow.Apply({rect.xMax(), rect.yMin()}),
        toWindow.Apply({rect.xMax(), rect.yMax()}), toWindow.Apply({rect.xMin(), rect.yMax()})};
    // Starting at a real corner rather than at zeros keeps the window origin out of the box unless
    // the rectangle reaches it.
    ClipRect box{corners[0].x, corners[0].y, corners[0].x, corners[0].y};
    for (const Vector2& corner : corners) {
        box.left = std::min(box.left, corner.x);
        box.top = std::min(box.top, corner.y);
        box.right = std::max(box.right, corner.x);
        box.bottom = std::max(box.bottom, corner.y);
    }
    return box;
}

} // namespace orvane
