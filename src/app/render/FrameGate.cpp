/*
 * Turns the times of events and drawn frames into a wait for the window loop; it reads no clock,
 * so callers must pass times from the same one throughout.
 */
#include "app/render/FrameGate.h"

#include <algorithm>

namespace orvane {

void FrameGate::Woken(Duration now) {
    _lastActivity = std::max(_lastActivity, now);
}

void FrameGate::Drawn(Duration now, uint64_t fingerprint) {
    if (!_drawn || fingerprint != _fingerprint)
        _lastActivity = std::max(_lastActivity, now);
    _drawn = true;
    _lastDrawn = now;
    _fingerprint = fingerprint;
}

std::optional<Duration> FrameGate::NextFrameIn(Duration now, std::optional<Duration> deadlineIn,
                                               bool busy) const {
    if (!_drawn)
        return Duration{0};
    // Drawn at 100 ms and asked at 105, this gives 11.667 ms; asked at 130, the clamp gives zero.
    const Duration paced = std::max(Duration{0}, _lastDrawn + kFrameInterval - now);
    if (busy || now - _lastActivity < kSettle)
        return paced;
    if (deadlineIn)
        return std::max(*deadlineIn, paced);
    return std::nullopt;
}

} // namespace orvane
