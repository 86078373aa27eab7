#include "app/render/CanvasScaler.h"

#include "platform/ui/RectTransform.h"

#include <algorithm>

namespace orvane {

CanvasScaler::CanvasScaler(Vector2 windowSize, Vector2 reference) {
    if (!(windowSize.x > 0 && windowSize.y > 0 && reference.x > 0 && reference.y > 0))
        return;
    _scale = std::min(windowSize.x / reference.x, windowSize.y / reference.y);
    _canvas = {windowSize.x / _scale, windowSize.y / _scale};
}

Vector2 CanvasScaler::WindowToCanvas(Vector2 point) const {
    if (!valid())
        return {};
    return {point.x / _scale, _canvas.y - point.y / _scale};
}

void CanvasScaler::FitCanvas(RectTransform& root) const {
    // A root measures against an empty rectangle at the origin: its size is its size delta.
    root.sizeDelta = _canvas;
    root.anchoredPosition = Vector2::Scale(_canvas, root.pivot);
}

} // namespace orvane
