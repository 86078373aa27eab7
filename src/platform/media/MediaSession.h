#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

// One playback of one source on its own thread: opens it, demuxes, decodes, posts pictures to the
// mailbox and sound to the audio output (both tagged with the session's id), and reports how it
// goes. Owned by NetworkMediaPlayer; one session per Play.
//
// A network source ("scheme://...") is treated as live: opened with minimal probing and no input
// buffering, each picture shown as soon as it is decoded (pictures that come late in a burst are
// dropped, see LateFrameFilter), a read that brings nothing for the stall
// timeout (or an open that takes longer than the open timeout) ends it as failed, and so does the
// end of the stream. A local file plays at the pace of its timestamps, to its end.
//
// Abort() may be called from any thread and returns at once; the thread notices within FFmpeg's
// interrupt polling (about 0.1 s) even when blocked in a network read, and then reports nothing
// more. The destructor aborts and joins.
namespace orvane {

class VideoFrameMailbox;
class MediaAudioOutput;

struct MediaTimeouts {
    std::chrono::milliseconds open{5000};
    std::chrono::milliseconds stall{3000};
};

enum class MediaSessionReport {
    FirstPicture, // the first picture (or, without video, the first sound) is out
    Ended,        // a file played to its end
    Failed        // could not open, broke off or stalled; the error line is already written
};

class MediaSession {
public:
    struct Outputs {
        VideoFrameMailbox& pictures;
        MediaAudioOutput& audio;
        std::function<void(MediaSessionReport)> report; // called on the session's thread
    };

    MediaSession(std::uint64_t id, std::string source, MediaTimeouts timeouts, Outputs outputs);
    ~MediaSession();
    MediaSession(const MediaSession&) = delete;
    MediaSession& operator=(const MediaSession&) = delete;

    void Abort();
    bool Finished() const { return _finished.load(); }

    static bool IsNetworkSource(const std::string& source);

private:
    friend class MediaSessionRun;

    // Sleeps until `deadline` or an abort; false when aborted.
    bool SleepUntil(std::chrono::steady_clock::time_point deadline);

    const std::uint64_t _id;
    const std::string _source;
    const MediaTimeouts _timeouts;
    Outputs _outputs;

    std::atomic<bool> _aborted{false};
    std::atomic<bool> _finished{false};
    // Steady-clock nanoseconds after which FFmpeg's blocking calls give up; max: none.
    std::atomic<std::int64_t> _ioDeadline{INT64_MAX};
    std::mutex _sleepMutex;
    std::condition_variable _wake;
    std::thread _thread;
};

} // namespace orvane
