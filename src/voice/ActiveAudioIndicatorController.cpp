#include "voice/ActiveAudioIndicatorController.h"

#include "platform/runtime/GameObject.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Tween.h"

#include <fmt/format.h>
#include <string>

namespace orvane {

// The hiding waits a little longer than the fade, so the fade is seen to its end.
constexpr double kHideAfterFade = 0.1;

// The decimal value a float field was given (0.2f as 0.2, not 0.2000000030), so that delays add
// up to the times the scene's author wrote.
double AuthoredSeconds(float seconds) {
    return std::stod(fmt::format("{}", seconds));
}

void ActiveAudioIndicatorController::Awake() {
    CanvasGroup* group = GetComponent<CanvasGroup>();
    canvasGroup = group ? group : &gameObject().AddComponent<CanvasGroup>();
}

void ActiveAudioIndicatorController::OnEnable() {
    Tween::FadeAlpha(*canvasGroup, 1, fadeTime);
}

void ActiveAudioIndicatorController::EnableOverlay() {
    CancelInvoke("WaitForFadeOut");
    if (gameObject().activeSelf())
        Tween::FadeAlpha(*canvasGroup, 1, fadeTime); // back from where the fade-out stands
    else
        gameObject().SetActive(true);
}

void ActiveAudioIndicatorController::DisableOverlay() {
    Tween::FadeAlpha(*canvasGroup, 0, fadeTime);
    Invoke("WaitForFadeOut", AuthoredSeconds(fadeTime) + kHideAfterFade);
}

void ActiveAudioIndicatorController::WaitForFadeOut() {
    gameObject().SetActive(false);
}

const MessageTable& ActiveAudioIndicatorController::Messages() const {
    static const auto table = MessageTable::Of<ActiveAudioIndicatorController>({
        {"EnableOverlay", &ActiveAudioIndicatorController::EnableOverlay},
        {"DisableOverlay", &ActiveAudioIndicatorController::DisableOverlay},
        {"WaitForFadeOut", &ActiveAudioIndicatorController::WaitForFadeOut},
    });
    return table;
}

} // namespace orvane
