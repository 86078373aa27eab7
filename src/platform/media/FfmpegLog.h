#pragma once

#include <atomic>

// Sends FFmpeg's own log lines into the program's log: FFmpeg errors become warnings (the player
// writes its own error line when playback fails), FFmpeg warnings become debug lines, its
// informational lines verbose ones; its debug output is dropped. Every line has the user
// information of URLs removed and the registered secrets redacted, so a device-portal address
// with credentials never reaches a sink.
//
// What FFmpeg writes is the sender's to choose (a stream of corrupt packets makes it complain about
// every one), so each kind of line, FFmpeg's format of it, is rate-limited as log::LogRateLimit
// does: at most 10 a second, then one summary line
// ("... and 9990 more ffmpeg lines like "Invalid NAL unit size (%d > %d)." in the 1.0 s ...").
//
// Install is idempotent and thread-safe; the callback is process-wide.
//
//   FfmpegLog::Install();
//   FfmpegLog::QuietAfterAbort quiet(session.aborted);  // on the session's thread
namespace orvane {

class FfmpegLog {
public:
    static void Install();

    // While it lives, FFmpeg's lines from this thread are dropped once `aborted` is true: after a
    // session's abort they tell only of the abort itself (a packet cut short by it), not of the
    // stream. One per thread at a time.
    class QuietAfterAbort {
    public:
        explicit QuietAfterAbort(const std::atomic<bool>& aborted);
        ~QuietAfterAbort();
        QuietAfterAbort(const QuietAfterAbort&) = delete;
        QuietAfterAbort& operator=(const QuietAfterAbort&) = delete;
    };
};

} // namespace orvane
