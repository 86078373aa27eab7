#pragma once

#include "platform/runtime/Clock.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/Ref.h"

#include <vector>

namespace orvane {

class CanvasGroup;
class Scene;

// Timed fades of a canvas group's opacity, linear in scene time, advanced every frame. Each fade
// runs on its own until it ends, even when another fade on the same group starts meanwhile: both
// write the opacity each frame, in the order they started, and each ends at its target. A fade
// whose group is destroyed stops.
//
//   Tween::FadeAlpha(*overlay, 0, 0.8f);
class Tween final : public Component {
public:
    // Fades `group` from its current opacity to `to` over `duration` seconds on the scene's tween
    // service (made on first use). A duration of 0 sets the opacity at once; a negative one throws
    // std::invalid_argument.
    static void FadeAlpha(CanvasGroup& group, float to, float duration);
    static Tween& Of(Scene& scene);

    void Fade(CanvasGroup& group, float to, float duration);
    size_t runningCount() const { return _fades.size(); }

    void Update() override;

private:
    struct Running {
        Ref<CanvasGroup> group;
        float from;
        float to;
        Duration duration;
        Duration startedAt;
    };

    std::vector<Running> _fades;
};

} // namespace orvane
