#include "liveview/OverlayController.h"

#include "platform/runtime/Scene.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RequiredComponent.h"
#include "platform/ui/Tween.h"

namespace orvane {

OverlayController* OverlayController::Instance() {
    return _instance.get();
}

const MessageTable& OverlayController::Messages() const {
    static const auto table =
        MessageTable::Of<OverlayController>({{"ActivateOverlay", &OverlayController::ActivateOverlay}});
    return table;
}

void OverlayController::Awake() {
    if (OverlayController* current = Instance(); current && current != this) {
        scene().Destroy(gameObject());
        return;
    }
    _instance = this;
}

CanvasGroup& OverlayController::Group() const {
    return RequiredComponent<CanvasGroup>(*this);
}

void OverlayController::FixedUpdate() {
    if (isStopped) {
        fadeTimer = kShowSeconds;
        // A fade-out begun before the stop runs on: outlast it, so the controls end fully visible.
        if (scene().now() <= _fadeOutEndsAt)
            KeepFadingIn();
    }
    if (!startFadeIn)
        return;
    fadeTimer -= scene().fixedDeltaTime();
    KeepFadingIn();
    if (fadeTimer <= 0)
        runningRoutine = StartCoroutine(FadeOut());
}

void OverlayController::KeepFadingIn() {
    // One fade-in at a time, the next once it has ended: fades write in the order they started,
    // and one begun this step starts from the opacity as it is, so a new fade every step would
    // hold the opacity where it stands instead of bringing it back to 1.
    if (scene().now() > _fadeInEndsAt)
        BeginFadeIn();
}

void OverlayController::BeginFadeIn() {
    Tween::FadeAlpha(Group(), 1, kFadeInSeconds);
    _fadeInEndsAt = scene().now() + SecondsToDuration(kFadeInSeconds);
}

Routine OverlayController::FadeOut() {
    startFadeIn = false;
    Tween::FadeAlpha(Group(), 0, kFadeOutSeconds);
    _fadeOutEndsAt = scene().now() + SecondsToDuration(kFadeOutSeconds);
    co_await WaitForSeconds{kFadeOutSeconds};
    playbackControlls->SetActive(false);
}

void OverlayController::ActivateOverlay() {
    if (isStopped)
        return;
    fadeTimer = kShowSeconds;
    if (runningRoutine)
        StopCoroutine(runningRoutine);
    FadeIn();
}

void OverlayController::FadeIn() {
    startFadeIn = true;
    playbackControlls->SetActive(true);
}

void OverlayController::StopTimersAndDisplayControls() {
    startFadeIn = false;
    // A fade-out under way would hide the controls for good: while stopped, a tap on the video
    // does not bring them back, and the play control is among them.
    if (runningRoutine)
        StopCoroutine(runningRoutine);
    runningRoutine = {};
    playbackControlls->SetActive(true);
    BeginFadeIn();
}

} // namespace orvane
