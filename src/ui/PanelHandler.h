#pragma once

#include "platform/runtime/Component.h"
#include "platform/runtime/Ref.h"
#include "platform/ui/CanvasGroup.h"

namespace orvane {

enum class Fade { In = 0, Out = 1, Idle = 2 };

// Fades a panel in while it grows, or out while it shrinks, on the messages "FadeInPanel" and
// "FadeOutPanel" sent to its object. The sender prepares the start (for a fade-in: scale 0.85,
// opacity 0, panel switched on); each fixed step moves the opacity by `fadeRate` and the scale by
// `growRate` per second. When the opacity reaches 1 or 0 the fade ends: scale back to 1, the panel
// switched off if it faded out, and the opacity left at 1 for the next showing. A message during a
// fade turns it around from where it is.
class PanelHandler final : public Component {
public:
    Fade fade = Fade::Idle;
    Ref<CanvasGroup> cg;
    float fadeRate = 8.0f;
    float growRate = 1.5f;

    void Start() override;
    void FixedUpdate() override;

    void FadeInPanel() { fade = Fade::In; }
    void FadeOutPanel() { fade = Fade::Out; }

    const MessageTable& Messages() const override;
    void VisitReferences(ReferenceVisitor& visit) override { visit(cg); }

private:
    // One step of fade and growth; `t` is the step's length, negative to fade out.
    void FadeEffect(float t);
};

} // namespace orvane
