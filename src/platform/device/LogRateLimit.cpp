/*
 * Counts lines in windows of at least a second. Admit lets the first ones through and counts the
 * rest, and WriteSummaryLocked turns that count into one line when the next window opens or the
 * limiter ends. Both callers hold _mutex around it, since it reads and resets the shared counters.
 */
#include "platform/device/LogRateLimit.h"

#include <algorithm>

namespace orvane::log {

LogRateLimit::LogRateLimit(std::string what, int linesPerSecond, Clock clock)
    : _what(std::move(what)), _linesPerSecond(std::max(linesPerSecond, 1)),
      _clock(clock ? std::move(clock) : Clock(&std::chrono::steady_clock::now)) {
    // Makes the log's sinks now, so they are destroyed after this limiter even when it has static
    // storage: its destructor may still write a summary.
    Redact({});
}

LogRateLimit::~LogRateLimit() {
    std::lock_guard lock(_mutex);
    WriteSummaryLocked(_clock());
}

bool LogRateLimit::Admit(Level level) {
    if (!Enabled(level))
        return false;
    std::lock_guard lock(_mutex);
    const auto now = _clock();
    if (!_started || now - _secondStart >= std::chrono::seconds(1)) {
        // Must run before _secondStart moves, as the summary measures its time from there. With a
        // limit of 10, 25 lines at once and another 1.2 s later give "15 more" in "1.2 s".
        WriteSummaryLocked(now);
        _started = true;
        _secondStart = now;
        _written = 0;
    }
    if (_written < _linesPerSecond) {
        ++_written;
        return true;
    }
    ++_held;
    // Works because Level is declared in rising severity.
    _heldLevel = std::max(_heldLevel, level);
    return false;
}

void LogRateLimit::WriteSummaryLocked(std::chrono::steady_clock::time_point now) {
    if (_held == 0)
        return;
    const double seconds = std::chrono::duration<double>(now - _secondStart).count();
    log::Write(
        _heldLevel,
        fmt::format("... and {} more {} in the {:.1f} s before this line, not logged (at most {} lines "
                    "a second).",
                    _held, _what, seconds, _linesPerSecond));
    _held = 0;
    _heldLevel = Level::Verbose;
}

} // namespace orvane::log
