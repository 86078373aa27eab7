#pragma once

#include "StopSignal.h"

#include <atomic>
#include <chrono>
#include <optional>

// Whether the simulated headsets answer: a headset taken off the network keeps every connection
// open and says nothing. Silent on a timed cycle (`answerSeconds` answering, then `silentSeconds`
// silent, again and again, from the start) and switched by Toggle (SIGUSR1): a toggle turns the
// current state round until the next toggle, the cycle going on underneath. Any thread.
//
//   PortalSilence silence(PortalSilence::Cycle{30, 10});
//   silence.WaitWhileSilent(stop);   // in a request handler, before answering
namespace orvane {

class PortalSilence {
public:
    struct Cycle {
        double answerSeconds = 0;
        double silentSeconds = 0;
    };

    explicit PortalSilence(std::optional<Cycle> cycle = std::nullopt);

    void Toggle() { _toggled = !_toggled; }
    // Silent `seconds` after the start.
    bool SilentAt(double seconds) const;
    // Returns once the headsets answer again (true) or the simulator stops (false).
    bool WaitWhileSilent(StopSignal& stop) const;

private:
    double SecondsSinceStart() const;

    const std::optional<Cycle> _cycle;
    const std::chrono::steady_clock::time_point _start = std::chrono::steady_clock::now();
    std::atomic<bool> _toggled{false};
};

} // namespace orvane
