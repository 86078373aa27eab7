/*
 * Runs timed opacity changes against the scene clock. Fade records the starting opacity and time,
 * and Update computes each value afresh from those, so no error builds up from frame to frame. An
 * entry leaves the list when it reaches its target or its group is gone.
 */
#include "platform/ui/Tween.h"

#include "platform/ui/CanvasGroup.h"
#include "platform/ui/SceneService.h"
#include "platform/ui/UiTime.h"

#include <stdexcept>

namespace orvane {

Tween& Tween::Of(Scene& scene) {
    return SceneService<Tween>(scene);
}

void Tween::FadeAlpha(CanvasGroup& group, float to, float duration) {
    Of(group.scene()).Fade(group, to, duration);
}

void Tween::Fade(CanvasGroup& group, float to, float duration) {
    // Written as a negated comparison so that NaN is refused along with negative values.
    if (!(duration >= 0))
        throw std::invalid_argument("a fade's duration must be zero or more seconds");
    const Duration length = DurationFromSeconds(duration);
    if (length <= Duration::zero()) {
        group.alpha = to;
        return;
    }
    _fades.push_back({Ref<CanvasGroup>(group), group.alpha, to, length, scene().now()});
}

void Tween::Update() {
    const Duration now = scene().now();
    std::erase_if(_fades, [now](const Running& fade) {
        CanvasGroup* group = fade.group.get();
        if (!group)
            return true;
        const Duration elapsed = now - fade.startedAt;
        if (elapsed >= fade.duration) {
            group->alpha = fade.to;
            return true;
        }
        const auto progress =
            static_cast<float>(DurationToSeconds(elapsed) / DurationToSeconds(fade.duration));
        // A fade from 1 to 0 over 0.8 s has progress 0.25 after 0.2 s, which gives 0.75.
        group->alpha = fade.from + (fade.to - fade.from) * progress;
        return false;
    });
}

} // namespace orvane
