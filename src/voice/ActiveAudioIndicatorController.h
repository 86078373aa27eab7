#pragma once

#include "platform/runtime/Component.h"
#include "platform/runtime/Ref.h"

namespace orvane {

class CanvasGroup;

// The talking indicator: fades in over `fadeTime` whenever its object is switched on; DisableOverlay
// fades it out over `fadeTime` and switches the object off `fadeTime` + 0.1 s later
// (WaitForFadeOut). Switching the object on again before then changes nothing (it is still on): the
// pending WaitForFadeOut still switches it off. EnableOverlay, the talk control's way to show it,
// drops that pending hide and fades it back in, so a press right after a release keeps it up. The
// opacity stays 0 when hidden, so the next switch-on fades in from 0.
//
// `canvasGroup` is the group on its own object, taken (or added) when the component is created.
// Main thread only.
class ActiveAudioIndicatorController : public Component {
public:
    float fadeTime = 0.2f;
    Ref<CanvasGroup> canvasGroup;

    void Awake() override;
    void OnEnable() override;

    void EnableOverlay();
    void DisableOverlay();
    void WaitForFadeOut();

    const MessageTable& Messages() const override;
    void VisitReferences(ReferenceVisitor& visit) override { visit(canvasGroup); }
};

} // namespace orvane
