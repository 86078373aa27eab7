#pragma once

#include "platform/runtime/Component.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Ref.h"
#include "platform/runtime/Routine.h"

namespace orvane {

class CanvasGroup;

// The overlay over the video that carries its controls (`playbackControlls`), on an object with a
// CanvasGroup. While a stream plays the controls stay fully visible for 3 s after the last start
// or ActivateOverlay, then fade to transparent over 0.8 s and are hidden; ActivateOverlay (a tap
// on the video) brings them back. A stop (`isStopped`, then StopTimersAndDisplayControls) fades
// them back in, shows them (a fade-out under way is stopped) and holds the countdown at 3 s until
// the next start. The play/stop control starts
// the countdown by setting fadeTimer = 3, startFadeIn = true, isStopped = false.
//
// The countdown runs in fixed steps; the fades are Tween's. While it runs, a 0.2 s fade to full
// opacity is under way at all times (a new one as soon as the last has ended). One per scene: a second
// overlay destroys its own object when it is created. Main thread only.
class OverlayController final : public Component {
public:
    static constexpr float kShowSeconds = 3.0f;
    static constexpr float kFadeInSeconds = 0.2f;
    static constexpr float kFadeOutSeconds = 0.8f;

    // The live overlay, or null once it is destroyed or before one is created.
    static OverlayController* Instance();

    bool startFadeIn = false;
    float fadeTimer = kShowSeconds;
    bool isStopped = true;
    RoutineHandle runningRoutine;
    Ref<GameObject> playbackControlls;

    void Awake() override;
    void FixedUpdate() override;

    void ActivateOverlay();
    void FadeIn();
    void StopTimersAndDisplayControls();
    void ResetFadeTimer() { fadeTimer = kShowSeconds; }

    const MessageTable& Messages() const override;
    void VisitReferences(ReferenceVisitor& visit) override { visit(playbackControlls); }

private:
    // The live one, held weakly (see docs/architecture.md, single instances).
    static inline Ref<OverlayController> _instance;

    Routine FadeOut();
    CanvasGroup& Group() const;

    void KeepFadingIn();
    void BeginFadeIn();

    // Scene times at which the last fade-in and the last fade-out end.
    Duration _fadeInEndsAt{-1};
    Duration _fadeOutEndsAt{-1};
};

} // namespace orvane
