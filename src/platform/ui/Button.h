#pragma once

#include "platform/runtime/Component.h"
#include "platform/ui/UiEvent.h"

namespace orvane {

// A pressable control. The renderer calls Press for a click; code that must act like the operator
// raises `onClick.Invoke()` itself, which has the same effect as a press on an interactable button.
class Button final : public Component {
public:
    bool interactable = true;
    UiEvent<> onClick;

    // A click: raises onClick when the button is interactable, active and enabled, and no canvas
    // group above it blocks interaction. Returns whether it did.
    bool Press();
    // Interactable, active and enabled, and not blocked by a canvas group.
    bool IsInteractable() const;

    void VisitReferences(ReferenceVisitor& visit) override { onClick.VisitReferences(visit); }
};

} // namespace orvane
