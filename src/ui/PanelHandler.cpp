/*
 * Runs the fades: a message sets `fade`, and FixedUpdate feeds FadeEffect signed time steps until
 * that returns `fade` to Idle. Start has to fetch the CanvasGroup before the first step.
 */
#include "ui/PanelHandler.h"

#include "platform/runtime/GameObject.h"
#include "platform/runtime/Scene.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/RequiredComponent.h"

namespace orvane {

const MessageTable& PanelHandler::Messages() const {
    static const auto table = MessageTable::Of<PanelHandler>({
        {"FadeInPanel", &PanelHandler::FadeInPanel},
        {"FadeOutPanel", &PanelHandler::FadeOutPanel},
    });
    return table;
}

void PanelHandler::Start() {
    cg = GetComponent<CanvasGroup>();
}

void PanelHandler::FixedUpdate() {
    switch (fade) {
    case Fade::In:
        FadeEffect(scene().deltaTime());
        break;
    case Fade::Out:
        FadeEffect(-scene().deltaTime());
        break;
    case Fade::Idle:
        break;
    }
}

void PanelHandler::FadeEffect(float t) {
    CanvasGroup& group = *cg;
    RectTransform& panel = RequiredComponent<RectTransform>(*this);
    group.alpha += fadeRate * t;
    panel.localScale += Vector3::One() * (growRate * t);
    // At the default rates a fade-in from 0 takes about 1 / 8 = 0.125 s; the scale grows by about
    // 0.19 in that time, from 0.85 to about 1.04, and is then set to 1.
    if (group.alpha >= 1 || group.alpha <= 0) {
        fade = Fade::Idle;
        panel.localScale = Vector3::One();
        // Must come before the opacity is reset to 1, or a faded-out panel would stay switched on.
        if (group.alpha <= 0)
            gameObject().SetActive(false);
        group.alpha = 1;
    }
}

} // namespace orvane
