#pragma once

#include "platform/device/Log.h"

#include <chrono>
#include <functional>
#include <mutex>
#include <string>

// Bounds the lines one log site writes, for sites a peer can trigger at will (a message or call
// dropped because it is malformed, unknown or not allowed). In each second at most
// `linesPerSecond` lines are written, as they come; the rest are counted, not formatted. The first
// line after that second (or the limiter's destruction) writes one summary before it, at the
// highest level held back:
//
//   ... and 9990 more dropped calls in the 1.0 s before this line, not logged (at most 10 lines a second).
//
// The second starts at the first line after the last one ended. Lines of a level the log does not
// write are neither written nor counted.
//
// Any thread may write. A limiter with static storage may be destroyed at exit: the log outlives it.
//
//   static log::LogRateLimit dropped("dropped calls");
//   dropped.Warning("Dropped call {}: {}.", name, why);
namespace orvane::log {

class LogRateLimit {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    static constexpr int kDefaultLinesPerSecond = 10;

    // `what` names the lines in the summary ("dropped calls"). An empty `clock` is the steady clock.
    explicit LogRateLimit(std::string what, int linesPerSecond = kDefaultLinesPerSecond, Clock clock = {});
    ~LogRateLimit();
    LogRateLimit(const LogRateLimit&) = delete;
    LogRateLimit& operator=(const LogRateLimit&) = delete;

    template <typename... Args> void Write(Level level, fmt::format_string<Args...> format, Args&&... args) {
        if (Admit(level))
            log::Write(level, fmt::format(format, std::forward<Args>(args)...));
    }
    template <typename... Args> void Warning(fmt::format_string<Args...> format, Args&&... args) {
        Write(Level::Warning, format, std::forward<Args>(args)...);
    }
    template <typename... Args> void Error(fmt::format_string<Args...> format, Args&&... args) {
        Write(Level::Error, format, std::forward<Args>(args)...);
    }

private:
    // True when the line may be written; writes the summary of a second that has ended first.
    bool Admit(Level level);
    void WriteSummaryLocked(std::chrono::steady_clock::time_point now);

    const std::string _what;
    const int _linesPerSecond;
    const Clock _clock;
    std::mutex _mutex;
    bool _started = false;
    std::chrono::steady_clock::time_point _secondStart;
    int _written = 0;    // in the current second
    long long _held = 0; // in the current second
    Level _heldLevel = Level::Verbose;
};

} // namespace orvane::log
