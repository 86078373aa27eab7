#pragma once

// Sends FFmpeg's own log lines into the program's log: FFmpeg errors become warnings (the player
// writes its own error line when playback fails), FFmpeg warnings become debug lines, its
// informational lines verbose ones; its debug output is dropped. Every line has the user
// information of URLs removed and the registered secrets redacted, so a device-portal address
// with credentials never reaches a sink.
//
// Install is idempotent and thread-safe; the callback is process-wide.
namespace orvane {

class FfmpegLog {
public:
    static void Install();
};

} // namespace orvane
