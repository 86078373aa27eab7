#include "platform/media/MediaPresenter.h"

#include "platform/media/MediaAudioOutput.h"
#include "platform/media/RgbaConverter.h"
#include "platform/media/VideoFrameMailbox.h"

extern "C" {
#include <libavutil/frame.h>
}

namespace orvane {

// Picture buffers for reuse, so that a steady stream allocates no pixels. A frame handed out comes
// back when its last holder (the mailbox, the renderer, the presenter) lets go of it; the lock
// between that return and the next Take orders the holder's last read before the next write, which
// checking use_count() does not. Frames still held keep the pool alive.
class RecycledFrames : public std::enable_shared_from_this<RecycledFrames> {
public:
    std::shared_ptr<VideoFrame> Take() {
        std::unique_ptr<VideoFrame> frame;
        {
            std::lock_guard lock(_mutex);
            if (!_free.empty()) {
                frame = std::move(_free.back());
                _free.pop_back();
            }
        }
        if (!frame)
            frame = std::make_unique<VideoFrame>();
        return {frame.release(), [pool = shared_from_this()](VideoFrame* done) { pool->Return(done); }};
    }

private:
    void Return(VideoFrame* frame) {
        std::lock_guard lock(_mutex);
        _free.emplace_back(frame);
    }

    std::mutex _mutex;
    std::vector<std::unique_ptr<VideoFrame>> _free;
};

namespace {

// Media seconds between the oldest and the newest entry.
template <typename Queue> double Span(const Queue& queue) {
    return queue.empty() ? 0.0 : queue.back().seconds - queue.front().seconds;
}

} // namespace

template <typename Queue> void MediaPresenter::DropOverdueButNewest(Queue& queue, Clock::time_point now) {
    while (queue.size() >= 2 && _pacer.Due(queue[1].seconds, now) <= now)
        queue.pop_front();
}

void MediaPresenter::FrameDeleter::operator()(AVFrame* frame) const {
    av_frame_free(&frame);
}

MediaPresenter::MediaPresenter(FramePacer::Source source, bool withVideo, Outputs outputs, Sync sync)
    : _source(source), _withVideo(withVideo), _outputs(std::move(outputs)), _sync(sync), _pacer(source),
      _frames(std::make_shared<RecycledFrames>()), _converter(std::make_unique<RgbaConverter>()),
      _thread([this] { Run(); }) {}

MediaPresenter::~MediaPresenter() {
    {
        std::lock_guard lock(_sync.mutex);
        _closing = true;
    }
    _sync.wake.notify_all();
    _thread.join();
}

void MediaPresenter::AddPicture(const AVFrame& picture, double seconds) {
    std::unique_ptr<AVFrame, FrameDeleter> held(av_frame_alloc());
    if (!held || av_frame_ref(held.get(), &picture) < 0)
        return; // out of memory: this picture is lost, not the playback
    const Clock::time_point now = Clock::now();
    std::unique_lock lock(_sync.mutex);
    if (!WaitForRoom(lock))
        return;
    _pictures.push_back({std::move(held), seconds, now});
    if (_withVideo)
        Arrived(seconds, picture.key_frame != 0, now);
    _sync.wake.notify_all();
}

void MediaPresenter::AddSound(std::vector<float> samples, double seconds) {
    const Clock::time_point now = Clock::now();
    std::unique_lock lock(_sync.mutex);
    if (!WaitForRoom(lock))
        return;
    _sounds.push_back({std::move(samples), seconds, now});
    if (!_withVideo)
        Arrived(seconds, false, now);
    _sync.wake.notify_all();
}

bool MediaPresenter::Finish() {
    std::unique_lock lock(_sync.mutex);
    _ending = true;
    _sync.wake.notify_all();
    _sync.wake.wait(lock,
                    [this] { return Stopped() || (_pictures.empty() && _sounds.empty() && !_handing); });
    return !_sync.aborted.load();
}

bool MediaPresenter::WaitForRoom(std::unique_lock<std::mutex>& lock) {
    if (_source == FramePacer::Source::File) {
        // Only while the presenter can take something: it starts with the first picture (sound).
        _sync.wake.wait(lock, [this] {
            const bool full = _pictures.size() >= kFilePictures || Span(_sounds) > kFileSoundSeconds;
            return Stopped() || !full || (!_pacer.Anchored() && LeadQueueEmpty());
        });
    }
    return !Stopped();
}

void MediaPresenter::Arrived(double seconds, bool keyframe, Clock::time_point now) {
    if (_source != FramePacer::Source::Live)
        return;
    if (_pacer.Arrived(seconds, keyframe, now)) {
        // One jump: what is overdue now goes, but the newest of it, which is shown at once (the
        // sound that is overdue goes when its turn comes).
        if (_withVideo)
            DropOverdueButNewest(_pictures, now);
        else
            DropOverdueButNewest(_sounds, now);
    }
    TrimLive();
}

void MediaPresenter::TrimLive() {
    while (_pictures.size() > kMaxLivePictures || Span(_pictures) > kMaxLiveSeconds)
        _pictures.pop_front();
    while (Span(_sounds) > kMaxLiveSeconds)
        _sounds.pop_front();
}

std::optional<MediaPresenter::Next> MediaPresenter::NextDue(Clock::time_point now) {
    // Until the first picture anchors the clock, the sound waits for it (at a file's end without
    // any picture, the sound goes on its own).
    const bool soundMayLead = !_withVideo || (_ending && _pictures.empty());
    if (!_pacer.Anchored()) {
        if (!_pictures.empty())
            return Next{true, _pacer.Due(_pictures.front().seconds, now)};
        if (soundMayLead && !_sounds.empty())
            return Next{false, _pacer.Due(_sounds.front().seconds, now)};
        return std::nullopt;
    }
    std::optional<Next> next;
    if (!_pictures.empty())
        next = Next{true, _pacer.Due(_pictures.front().seconds, now)};
    if (!_sounds.empty()) {
        const Clock::time_point due = _pacer.Due(_sounds.front().seconds, now);
        if (!next || due < next->due)
            next = Next{false, due};
    }
    return next;
}

void MediaPresenter::Run() {
    std::unique_lock lock(_sync.mutex);
    while (!Stopped()) {
        const Clock::time_point now = Clock::now();
        const std::optional<Next> next = NextDue(now);
        if (!next) {
            _sync.wake.wait(lock);
            continue;
        }
        if (next->due > now) {
            _sync.wake.wait_until(lock, next->due);
            continue;
        }
        _handing = true;
        if (next->picture) {
            Picture picture = std::move(_pictures.front());
            _pictures.pop_front();
            _pacer.Showing(picture.seconds, picture.arrived, now);
            lock.unlock();
            ShowPicture(std::move(picture));
            lock.lock();
        } else {
            Sound sound = std::move(_sounds.front());
            _sounds.pop_front();
            const bool leads = !_withVideo;
            if (leads)
                _pacer.Showing(sound.seconds, sound.arrived, now);
            if (leads || now - next->due <= kSoundLateness) {
                lock.unlock();
                PlaySound(sound);
                lock.lock();
            }
        }
        _handing = false;
        _sync.wake.notify_all(); // room for the worker, or the end it waits for
    }
}

void MediaPresenter::ShowPicture(Picture picture) {
    std::shared_ptr<VideoFrame> frame = _frames->Take();
    if (!_converter->Convert(*picture.frame, *frame))
        return;
    picture.frame.reset(); // the decoder may reuse the buffer
    frame->seconds = picture.seconds;
    _outputs.pictures.Post(_outputs.session, std::move(frame));
    ReportFirstOutput();
}

void MediaPresenter::PlaySound(const Sound& sound) {
    _outputs.audio.Push(_outputs.session, sound.samples);
    if (!_withVideo)
        ReportFirstOutput();
}

void MediaPresenter::ReportFirstOutput() {
    if (_reportedFirstOutput || _sync.aborted.load())
        return;
    _reportedFirstOutput = true;
    _outputs.firstOutput();
}

} // namespace orvane
