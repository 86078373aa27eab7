#pragma once

#include "platform/runtime/Clock.h"
#include "platform/runtime/MainThreadQueue.h"
#include "platform/runtime/Scene.h"

#include <functional>

namespace orvane {

// Drives a scene, one Step per frame, reading time from an injected clock. The first Step is
// time 0. Fixed steps run from an accumulator of frame time, `fixedDeltaTime` apart; after a long
// stall at most `kMaximumCatchUp` of fixed steps run in one frame and the rest is dropped, so a
// slow frame cannot snowball. Main thread only.
class FrameLoop {
public:
    static constexpr Duration kMaximumCatchUp = std::chrono::milliseconds(333);

    FrameLoop(Scene& scene, Clock& clock, MainThreadQueue& queue);

    // Called after the scene's OnGUI pass, to draw the frame.
    void SetRenderer(std::function<void()> render) { _render = std::move(render); }

    void Step();

private:
    void RunFixedSteps(Duration delta);

    Scene& _scene;
    Clock& _clock;
    MainThreadQueue& _queue;
    std::function<void()> _render;
    bool _started = false;
    Duration _origin{0};
    Duration _last{0};
    Duration _accumulator{0};
};

} // namespace orvane
