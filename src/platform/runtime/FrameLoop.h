#pragma once

#include "platform/runtime/Clock.h"
#include "platform/runtime/MainThreadQueue.h"
#include "platform/runtime/Scene.h"

#include <functional>

namespace orvane {

// Drives a scene, one Step per frame, reading time from an injected clock. The first Step is
// time 0. Fixed steps run from an accumulator of frame time, `fixedDeltaTime` apart; after a long
// stall at most `kMaximumCatchUp` of fixed steps run in one frame and the rest is dropped, so a
// slow frame cannot snowball. A loop that sleeps while nothing moves calls SkipBacklog when it
// wakes, so that the time slept owes no fixed steps. Main thread only.
//
//   waitForEvent();          // idle: nothing drawn for a while
//   loop.SkipBacklog();      // the wait is not frame time
//   loop.Step();             // deltaTime and fixed steps count from the wake-up
class FrameLoop {
public:
    static constexpr Duration kMaximumCatchUp = std::chrono::milliseconds(333);

    FrameLoop(Scene& scene, Clock& clock, MainThreadQueue& queue);

    // Called after the scene's OnGUI pass, to draw the frame.
    void SetRenderer(std::function<void()> render) { _render = std::move(render); }

    void Step();

    // The time since the last Step was spent idle, not in a frame: the next Step still reads the
    // clock (scene time, timers and routines move on by the whole wait), but its deltaTime and
    // its fixed steps count only from now. So a fade begun by whatever ended the wait starts from
    // its first step instead of running a backlog of up to kMaximumCatchUp in one frame. The
    // fraction of a fixed step already accumulated is kept. No effect before the first Step.
    void SkipBacklog();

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
