#pragma once

#include "platform/runtime/Component.h"
#include "platform/ui/UiEvent.h"

namespace orvane {

// An on/off control. Changing the state through SetIsOn or Press raises onValueChanged with the new
// state; SetIsOnWithoutNotify changes it silently (for code that mirrors a state from elsewhere).
class Toggle final : public Component {
public:
    bool interactable = true;
    UiEvent<bool> onValueChanged;

    bool isOn() const { return _isOn; }
    // Raises onValueChanged when the state changes.
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on) { _isOn = on; }
    // A click: flips the state when the toggle is interactable, active, enabled and not blocked by
    // a canvas group. Returns whether it did.
    bool Press();

    void VisitReferences(ReferenceVisitor& visit) override { onValueChanged.VisitReferences(visit); }

private:
    bool _isOn = false;
};

} // namespace orvane
