#pragma once

#include "app/render/Affine2D.h"
#include "platform/ui/Geometry.h"

namespace orvane {

class RectTransform;

// Fits the portrait reference canvas (1080 × 1920 units) into a window: one scale for both axes,
// the largest at which the whole reference still fits, so the designed layout is always on
// screen; the spare length of the other axis widens (landscape) or lengthens the canvas, and the
// anchors stretch the panels over it.
//
// Canvas space: origin at the window's lower-left corner, y up, in canvas units. Window space:
// origin at the top-left corner, y down, in pixels.
//
//   const CanvasScaler fit({540, 960});   // scale 0.5, canvas 1080 × 1920
class CanvasScaler {
public:
    static constexpr Vector2 kReferenceSize{1080, 1920};
    // The reference width stands for a 360 dp wide handheld (a 540 pixel wide window at scale
    // 0.5): 48 dp, the smallest touch target, is 144 canvas units.
    static constexpr float kUnitsPerDp = 1080.0f / 360.0f;

    explicit CanvasScaler(Vector2 windowSize, Vector2 reference = kReferenceSize);

    // False for a window without area (minimised): there is nothing to draw or hit.
    bool valid() const { return _scale > 0; }
    // Window pixels per canvas unit.
    float scale() const { return _scale; }
    Vector2 canvasSize() const { return _canvas; }
    Affine2D CanvasToWindow() const { return {_scale, 0, 0, -_scale, 0, _canvas.y * _scale}; }
    Vector2 WindowToCanvas(Vector2 point) const;
    // Gives the canvas root its size, with its lower-left corner at the canvas origin.
    void FitCanvas(RectTransform& root) const;

private:
    float _scale = 0;
    Vector2 _canvas;
};

} // namespace orvane
