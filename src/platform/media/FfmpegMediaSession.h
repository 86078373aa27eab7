#pragma once

#include "platform/media/MediaSession.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

// The MediaSession that plays through FFmpeg (contract in MediaSession.h). Built into the
// orvane_media_ffmpeg module; tests link it directly.
namespace orvane {

class FfmpegMediaSession final : public MediaSession {
public:
    FfmpegMediaSession(std::uint64_t id, std::string source, MediaTimeouts timeouts,
                       PictureSize largestPicture, Outputs outputs);
    ~FfmpegMediaSession() override;
    FfmpegMediaSession(const FfmpegMediaSession&) = delete;
    FfmpegMediaSession& operator=(const FfmpegMediaSession&) = delete;

    void Abort() override;
    bool Finished() const override { return _finished.load(); }

    static bool IsNetworkSource(const std::string& source);

private:
    friend class MediaSessionRun;

    const std::uint64_t _id;
    const std::string _source;
    const MediaTimeouts _timeouts;
    const PictureSize _largestPicture;
    Outputs _outputs;

    std::atomic<bool> _aborted{false};
    std::atomic<bool> _finished{false};
    // Steady-clock nanoseconds after which FFmpeg's blocking calls give up; max: none.
    std::atomic<std::int64_t> _ioDeadline{INT64_MAX};
    // The session's threads wait on these (the presenter's pacing, a file's worker waiting for room),
    // so an abort wakes them at once.
    std::mutex _sleepMutex;
    std::condition_variable _wake;
    std::thread _thread;
};

} // namespace orvane
