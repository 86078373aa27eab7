#pragma once

#include "platform/runtime/Component.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/RectTransform.h"

namespace orvane {

// A scroll area: `content` (a child of the viewport) moves inside `viewport` (this object's own
// rectangle when unset). The renderer feeds drags and wheel turns; after a drag the content coasts
// with inertia and slows down. Movement is clamped: the content never leaves a gap at an edge of
// the viewport, and content smaller than the viewport sits at its top left.
//
// Normalized position: 0 shows the left / bottom end of the content, 1 the right / top end.
class ScrollRect final : public Component {
public:
    Ref<RectTransform> content;
    Ref<RectTransform> viewport;
    bool horizontal = true;
    bool vertical = true;
    bool inertia = true;
    // Fraction of the velocity that is left after one second of coasting.
    float decelerationRate = 0.135f;
    // Canvas units per wheel step.
    float scrollSensitivity = 1;
    // Canvas units per second; measured while dragging, decaying while coasting.
    Vector2 velocity;

    Vector2 normalizedPosition() const;
    void SetNormalizedPosition(Vector2 position);

    void BeginDrag();
    // Moves the content by `delta` canvas units on the enabled axes.
    void Drag(Vector2 delta);
    void EndDrag();
    bool dragging() const { return _dragging; }
    // A wheel turn: positive y scrolls toward the top of the content.
    void Scroll(Vector2 wheelDelta);

    void LateUpdate() override;

    void VisitReferences(ReferenceVisitor& visit) override {
        visit(content);
        visit(viewport);
    }

private:
    Rect ViewRect() const;
    // Moves the content by `delta` on the enabled axes and back inside the clamp; returns the
    // part of the move that the clamp took back.
    Vector2 MoveContent(Vector2 delta);

    bool _dragging = false;
    Vector2 _previousPosition;
};

} // namespace orvane
