#pragma once

#include "platform/media/FramePacer.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

struct AVFrame;

// Shows one playback session's decoded pictures and plays its sound at their pace (FramePacer), on
// a thread of its own, while the session's worker goes on reading and decoding: a live fragment
// that brings a second of frames at once is shown frame by frame over that second, and the worker
// is back at the network at once. The sound is handed out when it is due by the same clock, so it
// never runs ahead of the picture; sound that is overdue (it belongs to pictures already past, e.g.
// across a catch-up) is dropped.
//
// Pictures wait as FFmpeg's decoded frames (YUV 4:2:0, 0.6 MB at 854 × 480 against 1.6 MB as
// RGBA); only the one due is converted, just before it is posted. The queue is bounded: live,
// kMaxLiveSeconds or kMaxLivePictures (a 2 s fragment at 30 fps is 60 pictures, so the bound
// leaves room for one more fragment and a catch-up), the oldest dropped beyond that; a file's worker
// waits while kFilePictures pictures (or kFileSoundSeconds of sound) are queued.
//
// The session's lock and wake-up are shared, so the session's Abort wakes this thread (and a
// worker waiting for room) at once. Posts carry the session's id.
//
//   MediaPresenter presenter(FramePacer::Source::Live, true, {id, mailbox, audio, onFirst}, sync);
//   presenter.AddPicture(*frame, seconds);          // the worker, for each decoded picture
//   presenter.AddSound(std::move(samples), seconds);
//   presenter.Finish();                             // a file's end: wait until all is out
namespace orvane {

class MediaAudioOutput;
class RecycledFrames;
class RgbaConverter;
class VideoFrameMailbox;

class MediaPresenter {
public:
    using Clock = FramePacer::Clock;

    static constexpr double kMaxLiveSeconds = 4;
    static constexpr size_t kMaxLivePictures = 128;
    static constexpr size_t kFilePictures = 8;
    static constexpr double kFileSoundSeconds = 1;
    // Sound later than this behind its time is dropped rather than played late.
    static constexpr std::chrono::milliseconds kSoundLateness{100};

    struct Outputs {
        std::uint64_t session = 0;
        VideoFrameMailbox& pictures;
        MediaAudioOutput& audio;
        std::function<void()> firstOutput; // once, after the first picture (without video: sound)
    };
    struct Sync {
        std::mutex& mutex;
        std::condition_variable& wake;
        const std::atomic<bool>& aborted;
    };

    MediaPresenter(FramePacer::Source source, bool withVideo, Outputs outputs, Sync sync);
    // Stops the thread and joins it.
    ~MediaPresenter();
    MediaPresenter(const MediaPresenter&) = delete;
    MediaPresenter& operator=(const MediaPresenter&) = delete;

    // The worker's calls. A file's worker waits in them while the queue is full (until an abort,
    // which drops what it brings).
    void AddPicture(const AVFrame& picture, double seconds);
    void AddSound(std::vector<float> samples, double seconds);
    // At a file's end: waits until everything queued is out; false when aborted first.
    bool Finish();

private:
    struct FrameDeleter {
        void operator()(AVFrame* frame) const;
    };
    struct Picture {
        std::unique_ptr<AVFrame, FrameDeleter> frame;
        double seconds = 0;
        Clock::time_point arrived;
    };
    struct Sound {
        std::vector<float> samples;
        double seconds = 0;
        Clock::time_point arrived;
    };
    // What is due next: the head of the pictures or of the sounds.
    struct Next {
        bool picture = false;
        Clock::time_point due;
    };

    void Run();
    std::optional<Next> NextDue(Clock::time_point now);
    void ShowPicture(Picture picture);
    void PlaySound(const Sound& sound);
    void ReportFirstOutput();

    // With the lock held.
    bool Stopped() const { return _sync.aborted.load() || _closing; }
    bool LeadQueueEmpty() const { return _withVideo ? _pictures.empty() : _sounds.empty(); }
    bool WaitForRoom(std::unique_lock<std::mutex>& lock);
    void Arrived(double seconds, bool keyframe, Clock::time_point now);
    template <typename Queue> void DropOverdueButNewest(Queue& queue, Clock::time_point now);
    void TrimLive();

    const FramePacer::Source _source;
    const bool _withVideo;
    Outputs _outputs;
    Sync _sync;
    FramePacer _pacer;
    std::deque<Picture> _pictures;
    std::deque<Sound> _sounds;
    bool _closing = false;
    bool _ending = false;  // the worker has nothing more to add
    bool _handing = false; // a picture or sound is on its way out, outside the lock
    bool _reportedFirstOutput = false;
    // Presenter thread only.
    std::shared_ptr<RecycledFrames> _frames;
    std::unique_ptr<RgbaConverter> _converter;
    std::thread _thread; // last: started once everything above is ready
};

} // namespace orvane
