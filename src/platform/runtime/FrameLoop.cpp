/*
 * Turns clock readings into one ordered pass over the scene per Step, with posted results
 * delivered before any hook runs and destroyed objects reclaimed after the renderer.
 */
#include "platform/runtime/FrameLoop.h"

#include <algorithm>

namespace orvane {

FrameLoop::FrameLoop(Scene& scene, Clock& clock, MainThreadQueue& queue)
    : _scene(scene), _clock(clock), _queue(queue) {}

void FrameLoop::Step() {
    const Duration now = _clock.Now();
    if (!_started) {
        _started = true;
        _origin = _last = now;
    }
    const Duration delta = now - _last;
    _last = now;

    _scene.BeginFrame(now - _origin, delta);
    _queue.Drain();            // network, media, audio and discovery results
    _scene.RunPendingStarts(); // first frames of new components
    RunFixedSteps(delta);
    _scene.RunUpdate();
    _scene.RunTimersAndRoutines();
    _scene.RunLateUpdate();
    _scene.RunOnGUI();
    if (_render)
        _render();
    _scene.ReclaimDestroyed();
}

void FrameLoop::SkipBacklog() {
    // max keeps _last from moving back, so the next delta never grows.
    if (_started)
        _last = std::max(_last, _clock.Now());
}

void FrameLoop::RunFixedSteps(Duration delta) {
    const Duration step = _scene.fixedStep();
    // The cap is never below one step, or a step longer than kMaximumCatchUp would never run. With
    // 20 ms steps, 50 ms runs two and carries 10 ms over.
    _accumulator = std::min(_accumulator + delta, std::max(kMaximumCatchUp, step));
    while (_accumulator >= step) {
        _accumulator -= step;
        _scene.RunFixedUpdate();
    }
}

} // namespace orvane
