/*
 * Works out from the steady clock and one atomic flag whether requests must wait; WaitWhileSilent
 * keeps asking SilentAt until it says no or the stop signal is raised.
 */
#include "PortalSilence.h"

#include <cmath>

namespace orvane {

PortalSilence::PortalSilence(std::optional<Cycle> cycle) : _cycle(cycle) {}

bool PortalSilence::SilentAt(double seconds) const {
    bool silent = false;
    // With 30 s answering and 10 s silent, second 75 is 35 s into its cycle: silent.
    if (_cycle && _cycle->silentSeconds > 0)
        silent = std::fmod(seconds, _cycle->answerSeconds + _cycle->silentSeconds) >= _cycle->answerSeconds;
    return silent != _toggled;
}

bool PortalSilence::WaitWhileSilent(StopSignal& stop) const {
    // Checked every 0.1 s: a simulator's answer may come that much late.
    while (SilentAt(SecondsSinceStart()))
        if (!stop.WaitUntil(std::chrono::steady_clock::now() + std::chrono::milliseconds(100)))
            return false;
    return true;
}

double PortalSilence::SecondsSinceStart() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - _start).count();
}

} // namespace orvane
