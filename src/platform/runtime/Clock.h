#pragma once

#include <chrono>

namespace orvane {

using Duration = std::chrono::nanoseconds;

// Converts seconds to the runtime's unit, rounding to the nearest nanosecond, so 0.02 s is exact.
inline Duration SecondsToDuration(double seconds) {
    return std::chrono::round<Duration>(std::chrono::duration<double>(seconds));
}
inline double DurationToSeconds(Duration duration) {
    return std::chrono::duration<double>(duration).count();
}

// Where the frame loop reads the time. The program uses RealClock; tests use ManualClock and
// advance it exactly, so that timers, routines and fixed steps are deterministic.
class Clock {
public:
    virtual ~Clock() = default;
    // Time since an arbitrary origin; never goes backwards.
    virtual Duration Now() const = 0;
};

class RealClock final : public Clock {
public:
    Duration Now() const override {
        return std::chrono::duration_cast<Duration>(std::chrono::steady_clock::now().time_since_epoch());
    }
};

class ManualClock final : public Clock {
public:
    Duration Now() const override { return _now; }
    void Advance(Duration by) { _now += by; }
    void AdvanceSeconds(double seconds) { _now += SecondsToDuration(seconds); }

private:
    Duration _now{0};
};

} // namespace orvane
