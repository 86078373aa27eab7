#pragma once

#include "platform/runtime/Component.h"
#include "platform/ui/UiEvent.h"

namespace orvane {

// Press-and-hold of a control, for push-to-talk. The renderer calls Hold when a pointer goes down
// on the object (or a child of it) and Release when that pointer goes up or is lost, wherever it
// is by then; a control switched off or destroyed while held lets go too, so a transmission is
// never left open. Bind the events in the scene:
//
//   auto& hold = talkButton.AddComponent<HoldTrigger>();
//   hold.onHold.AddPersistentListener(voiceHolder, "ActivateMic");
//   hold.onRelease.AddPersistentListener(voiceHolder, "DeactivateMic");
class HoldTrigger final : public Component {
public:
    UiEvent<> onHold;
    UiEvent<> onRelease;

    HoldTrigger() = default;
    // A copy starts released.
    HoldTrigger(const HoldTrigger& other)
        : Component(other), onHold(other.onHold), onRelease(other.onRelease) {}

    bool held() const { return _held; }
    // Raises onHold, unless already held or the control may not take input (inactive, disabled,
    // or under a canvas group that is not interactable). Returns whether it did.
    bool Hold();
    // Raises onRelease when held.
    void Release();

    void OnDisable() override { Release(); }
    void VisitReferences(ReferenceVisitor& visit) override {
        onHold.VisitReferences(visit);
        onRelease.VisitReferences(visit);
    }

private:
    bool _held = false;
};

} // namespace orvane
