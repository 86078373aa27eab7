/*
 * Maps stream seconds to steady-clock seconds through one anchor pair, which Due sets and Arrived
 * and Showing can move. Arrived also queues each arrival's offset, from which LeastSlack finds how
 * much earlier the clock could run. Showing reads the anchor unchecked, so a Due call must come
 * first.
 */
#include "platform/media/FramePacer.h"

namespace orvane {
namespace {

double InSeconds(std::chrono::milliseconds duration) {
    return std::chrono::duration<double>(duration).count();
}

} // namespace

double FramePacer::Seconds(Clock::time_point time) {
    return std::chrono::duration<double>(time.time_since_epoch()).count();
}

bool FramePacer::Arrived(double seconds, bool keyframe, Clock::time_point now) {
    const double wall = Seconds(now);
    const Arrival arrival{wall, seconds - wall};
    // An older arrival with an equal or larger offset expires sooner and can't be the minimum
    // again, so the front stays the smallest.
    while (!_arrivals.empty() && _arrivals.back().offset >= arrival.offset)
        _arrivals.pop_back();
    _arrivals.push_back(arrival);
    if (keyframe) {
        if (_lastKeyframe && seconds > *_lastKeyframe)
            _keyframeInterval = seconds - *_lastKeyframe;
        _lastKeyframe = seconds;
    }
    if (!_anchor)
        return false;
    const double margin = InSeconds(kCatchUpMargin);
    if (keyframe && _keyframeInterval && DueSeconds(seconds) - wall > *_keyframeInterval + margin) {
        Restart(seconds, wall);
        return true;
    }
    // With the anchor at wall 100, media 10 and a least offset of -89.7, slack is 0.3 s, so the
    // anchor's wall becomes 99.7.
    if (const std::optional<double> slack = LeastSlack(wall); slack && *slack > margin) {
        _anchor->wall -= *slack;
        return true;
    }
    return false;
}

std::optional<double> FramePacer::LeastSlack(double now) {
    while (!_arrivals.empty() && _arrivals.front().wall < now - InSeconds(kCatchUpWindow))
        _arrivals.pop_front();
    if (_arrivals.empty())
        return std::nullopt;
    // The offset holds no anchor, so entries stay valid when the clock moves.
    return _anchor->wall - _anchor->media + _arrivals.front().offset;
}

FramePacer::Clock::time_point FramePacer::Due(double seconds, Clock::time_point now) {
    const double wall = Seconds(now);
    if (!_anchor || DueSeconds(seconds) > wall + InSeconds(kMaxAhead))
        Restart(seconds, wall);
    return now + std::chrono::duration_cast<Clock::duration>(
                     std::chrono::duration<double>(DueSeconds(seconds) - wall));
}

void FramePacer::Showing(double seconds, Clock::time_point arrived, Clock::time_point now) {
    const double due = DueSeconds(seconds);
    const bool cameLate = Seconds(arrived) > due;
    // A live picture held up leaves the clock alone, since restarting would add to the delay.
    const bool heldUp = _source == Source::File && Seconds(now) - due > InSeconds(kMaxBehind);
    if (cameLate || heldUp)
        Restart(seconds, Seconds(now));
}

} // namespace orvane
