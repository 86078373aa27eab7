#pragma once

#include "platform/runtime/Clock.h"

#include <chrono>
#include <cstdint>
#include <optional>

namespace orvane {

// The window loop's idle strategy: whether the next frame is due now, later, or only when an
// event arrives. Frames run while something is busy (a fade the app reports, a drag, a toast,
// pending posts), and for a short settling time after any event or any change of the picture,
// so that a fade begun by a message gets its first steps drawn; otherwise the loop sleeps until
// the next timer or routine deadline, or until an event. Frames are at most 60 per second.
// Real time throughout. Main thread.
//
//   gate.Drawn(now, renderer.fingerprint());
//   const auto wait = gate.NextFrameIn(now, deadlineIn, renderer.Moving());
//   if (!wait) waitForEvent(); else if (*wait > 0ns) waitForEventUpTo(*wait); else drawFrame();
class FrameGate {
public:
    // Two fixed steps and a frame: a fade begun by a message has changed the picture by then.
    static constexpr Duration kSettle = std::chrono::milliseconds(50);
    static constexpr Duration kFrameInterval = std::chrono::microseconds(16'667);

    // An event arrived that may change what is shown (input, a post, a resize).
    void Woken(Duration now);
    // A frame was drawn at `now` showing a picture with digest `fingerprint`.
    void Drawn(Duration now, uint64_t fingerprint);

    // Time until the next frame: zero for now, none to wait for an event. `deadlineIn` is the
    // time until the scene's next timer or routine, when it has one.
    std::optional<Duration> NextFrameIn(Duration now, std::optional<Duration> deadlineIn, bool busy) const;

private:
    bool _drawn = false;
    Duration _lastDrawn{0};
    Duration _lastActivity{0};
    uint64_t _fingerprint = 0;
};

} // namespace orvane
