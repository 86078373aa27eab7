#include "platform/media/FfmpegMediaSession.h"

#include "platform/device/Log.h"
#include "platform/media/LateFrameFilter.h"
#include "platform/media/MediaAudioOutput.h"
#include "platform/media/RgbaConverter.h"
#include "platform/media/StereoResampler.h"
#include "platform/media/StreamDecoder.h"
#include "platform/media/UrlUserInfo.h"
#include "platform/media/VideoFrameMailbox.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/error.h>
}

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace orvane {
namespace {

using Clock = std::chrono::steady_clock;

std::int64_t Nanoseconds(Clock::time_point time) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count();
}

std::string ErrorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

struct PacketDeleter {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct FrameDeleter {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};

// Picture buffers for reuse, so that a steady stream allocates no pixels. A frame handed out comes
// back when its last holder (the mailbox, the renderer, the session) lets go of it; the lock
// between that return and the next Take orders the holder's last read before the session's next
// write, which checking use_count() does not. Frames still held keep the pool alive.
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

// True when FFmpeg already knows enough to decode every stream (a fragmented MP4's header says it
// all), so no probing by reading packets is needed.
bool StreamsDescribed(const AVFormatContext& format) {
    if (format.nb_streams == 0)
        return false;
    for (unsigned i = 0; i < format.nb_streams; ++i) {
        const AVCodecParameters& parameters = *format.streams[i]->codecpar;
        if (parameters.codec_id == AV_CODEC_ID_NONE)
            return false;
        if (parameters.codec_type == AVMEDIA_TYPE_VIDEO && (parameters.width <= 0 || parameters.height <= 0))
            return false;
        if (parameters.codec_type == AVMEDIA_TYPE_AUDIO &&
            (parameters.sample_rate <= 0 || parameters.ch_layout.nb_channels <= 0))
            return false;
    }
    return true;
}

// Maps a file's timestamps to the wall clock so that it plays at its own pace. A jump (a seek in
// the timestamps, or the worker held up for long) restarts the mapping instead of racing or waiting.
class PlaybackClock {
public:
    // When the sample stamped `seconds` is due.
    Clock::time_point Due(double seconds) {
        Clock::time_point now = Clock::now();
        if (_start) {
            Clock::time_point due = *_start + Duration(seconds - _firstSeconds);
            if (due > now - kMaxLateness && due < now + kMaxAhead)
                return due;
        }
        _start = now;
        _firstSeconds = seconds;
        return now;
    }

private:
    static constexpr auto kMaxLateness = std::chrono::milliseconds(500);
    static constexpr auto kMaxAhead = std::chrono::seconds(2);

    static Clock::duration Duration(double seconds) {
        return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    }

    std::optional<Clock::time_point> _start;
    double _firstSeconds = 0;
};

} // namespace

// The body of the session's thread.
class MediaSessionRun {
public:
    explicit MediaSessionRun(FfmpegMediaSession& session)
        : _session(session), _live(FfmpegMediaSession::IsNetworkSource(session._source)),
          _shownSource(StripUrlUserInfo(session._source)) {}

    ~MediaSessionRun() { avformat_close_input(&_format); }

    void Run() {
        if (!Open() || !OpenDecoders())
            return;
        Play();
    }

private:
    static int Interrupt(void* opaque) {
        auto* session = static_cast<FfmpegMediaSession*>(opaque);
        return session->_aborted.load() || Nanoseconds(Clock::now()) > session->_ioDeadline.load();
    }

    void AllowIo(std::chrono::milliseconds timeout) {
        _session._ioDeadline = Nanoseconds(Clock::now() + timeout);
    }

    bool Aborted() const { return _session._aborted.load(); }
    bool TimedOut() const { return Nanoseconds(Clock::now()) > _session._ioDeadline.load(); }

    void Fail(const std::string& what) {
        if (Aborted())
            return;
        log::Error("NetworkMediaPlayer: {}: {}", _shownSource, what);
        _session._outputs.report(MediaSessionReport::Failed);
    }

    // The reason an FFmpeg call failed, telling our own timeout from FFmpeg's error, and a portal
    // that refused the login (none, or a wrong one) in words an operator acts on.
    std::string Reason(int code, std::chrono::milliseconds timeout) const {
        if (code == AVERROR_EXIT && TimedOut())
            return fmt::format("no data for {:.1f} s", std::chrono::duration<double>(timeout).count());
        if (code == AVERROR_HTTP_UNAUTHORIZED)
            return "the login was refused (HTTP 401)";
        return ErrorText(code);
    }

    bool Open() {
        _format = avformat_alloc_context();
        if (!_format) {
            Fail("out of memory");
            return false;
        }
        _format->interrupt_callback = {&MediaSessionRun::Interrupt, &_session};
        AVDictionary* options = nullptr;
        if (_live) {
            av_dict_set(&options, "fflags", "nobuffer", 0);
            av_dict_set(&options, "probesize", "32768", 0);
            av_dict_set(&options, "analyzeduration", "200000", 0);
            av_dict_set(&options, "fpsprobesize", "0", 0);
            // A live stream cannot seek; asking would cost a second request.
            av_dict_set(&options, "seekable", "0", 0);
            // A backstop only: the interrupt callback's deadline ends a stalled read first and says so.
            av_dict_set_int(&options, "rw_timeout",
                            2 * std::chrono::microseconds(_session._timeouts.stall).count(), 0);
        }
        AllowIo(_session._timeouts.open);
        int result = avformat_open_input(&_format, _session._source.c_str(), nullptr, &options);
        av_dict_free(&options);
        if (result < 0) {
            Fail("cannot open: " + Reason(result, _session._timeouts.open));
            return false;
        }
        if (!_live || !StreamsDescribed(*_format)) {
            result = avformat_find_stream_info(_format, nullptr);
            if (result < 0) {
                Fail("cannot read the stream's format: " + Reason(result, _session._timeouts.open));
                return false;
            }
        }
        return true;
    }

    bool OpenDecoders() {
        DecodeLatency latency = _live ? DecodeLatency::Low : DecodeLatency::Normal;
        std::string error;
        int video = av_find_best_stream(_format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        if (video >= 0 && !_video.Open(*_format->streams[video], latency, error)) {
            Fail(error);
            return false;
        }
        int audio = av_find_best_stream(_format, AVMEDIA_TYPE_AUDIO, -1, video, nullptr, 0);
        if (audio >= 0 && !_audio.Open(*_format->streams[audio], latency, error))
            log::Warning("NetworkMediaPlayer: {}: playing without sound: {}", _shownSource, error);
        if (!_video.IsOpen() && !_audio.IsOpen()) {
            Fail("no video or audio to play");
            return false;
        }
        for (unsigned i = 0; i < _format->nb_streams; ++i) {
            bool used =
                static_cast<int>(i) == _video.StreamIndex() || static_cast<int>(i) == _audio.StreamIndex();
            _format->streams[i]->discard = used ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
        }
        return true;
    }

    void Play() {
        std::unique_ptr<AVPacket, PacketDeleter> packet(av_packet_alloc());
        std::unique_ptr<AVFrame, FrameDeleter> frame(av_frame_alloc());
        if (!packet || !frame) {
            Fail("out of memory");
            return;
        }
        while (!Aborted()) {
            if (_live)
                AllowIo(_session._timeouts.stall);
            else
                _session._ioDeadline = INT64_MAX;
            int result = av_read_frame(_format, packet.get());
            if (result == AVERROR_EOF) {
                Drain(*frame);
                if (Aborted())
                    return;
                if (_live) {
                    Fail("the stream ended");
                } else {
                    log::Debug("NetworkMediaPlayer: {}: played to its end", _shownSource);
                    _session._outputs.report(MediaSessionReport::Ended);
                }
                return;
            }
            if (result < 0) {
                Fail("the stream broke off: " + Reason(result, _session._timeouts.stall));
                return;
            }
            if (StreamDecoder* decoder = DecoderOf(packet->stream_index)) {
                decoder->Send(packet.get());
                Deliver(*decoder, *frame);
            }
            av_packet_unref(packet.get());
        }
    }

    StreamDecoder* DecoderOf(int streamIndex) {
        if (_video.IsOpen() && streamIndex == _video.StreamIndex())
            return &_video;
        if (_audio.IsOpen() && streamIndex == _audio.StreamIndex())
            return &_audio;
        return nullptr;
    }

    void Drain(AVFrame& frame) {
        for (StreamDecoder* decoder : {&_video, &_audio}) {
            if (!decoder->IsOpen())
                continue;
            decoder->Send(nullptr);
            Deliver(*decoder, frame);
        }
    }

    void Deliver(StreamDecoder& decoder, AVFrame& frame) {
        while (!Aborted() && decoder.Receive(frame)) {
            if (&decoder == &_video)
                ShowPicture(frame);
            else
                PlaySound(frame);
            av_frame_unref(&frame);
        }
    }

    double Seconds(const AVFrame& frame, int streamIndex) const {
        if (frame.best_effort_timestamp == AV_NOPTS_VALUE)
            return 0;
        return static_cast<double>(frame.best_effort_timestamp) *
               av_q2d(_format->streams[streamIndex]->time_base);
    }

    // On the file's pace; false when aborted while waiting.
    bool WaitForTurn(const AVFrame& frame, int streamIndex) {
        if (_live || frame.best_effort_timestamp == AV_NOPTS_VALUE)
            return true;
        return _session.SleepUntil(_clock.Due(Seconds(frame, streamIndex)));
    }

    void ShowPicture(const AVFrame& picture) {
        if (!WaitForTurn(picture, _video.StreamIndex()))
            return;
        if (_live && !_lateFrames.Show(Seconds(picture, _video.StreamIndex()), Clock::now()))
            return;
        std::shared_ptr<VideoFrame> frame = _frames->Take();
        if (!_converter.Convert(picture, *frame))
            return;
        frame->seconds = Seconds(picture, _video.StreamIndex());
        _session._outputs.pictures.Post(_session._id, std::move(frame));
        ReportFirstOutput();
    }

    void PlaySound(const AVFrame& sound) {
        // With video, the pictures set the pace; sound goes out as it is decoded.
        if (!_video.IsOpen() && !WaitForTurn(sound, _audio.StreamIndex()))
            return;
        if (!_resampler.Convert(sound, _samples))
            return;
        _session._outputs.audio.Push(_session._id, _samples);
        if (!_video.IsOpen())
            ReportFirstOutput();
    }

    void ReportFirstOutput() {
        if (_reportedFirstOutput || Aborted())
            return;
        _reportedFirstOutput = true;
        _session._outputs.report(MediaSessionReport::FirstPicture);
    }

    FfmpegMediaSession& _session;
    const bool _live;
    const std::string _shownSource;
    AVFormatContext* _format = nullptr;
    StreamDecoder _video;
    StreamDecoder _audio;
    RgbaConverter _converter;
    StereoResampler _resampler;
    std::shared_ptr<RecycledFrames> _frames = std::make_shared<RecycledFrames>();
    std::vector<float> _samples;
    PlaybackClock _clock;
    LateFrameFilter _lateFrames;
    bool _reportedFirstOutput = false;
};

FfmpegMediaSession::FfmpegMediaSession(std::uint64_t id, std::string source, MediaTimeouts timeouts,
                                       Outputs outputs)
    : _id(id), _source(std::move(source)), _timeouts(timeouts), _outputs(std::move(outputs)) {
    _thread = std::thread([this] {
        {
            MediaSessionRun run(*this);
            run.Run();
        }
        _finished = true;
    });
}

FfmpegMediaSession::~FfmpegMediaSession() {
    Abort();
    _thread.join();
}

void FfmpegMediaSession::Abort() {
    {
        std::lock_guard lock(_sleepMutex);
        _aborted = true;
    }
    _wake.notify_all();
}

bool FfmpegMediaSession::SleepUntil(std::chrono::steady_clock::time_point deadline) {
    std::unique_lock lock(_sleepMutex);
    return !_wake.wait_until(lock, deadline, [this] { return _aborted.load(); });
}

bool FfmpegMediaSession::IsNetworkSource(const std::string& source) {
    size_t scheme = source.find("://");
    return scheme != std::string::npos && scheme > 0 && source.compare(0, scheme, "file") != 0;
}

} // namespace orvane
