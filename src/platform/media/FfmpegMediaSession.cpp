#include "platform/media/FfmpegMediaSession.h"

#include "platform/device/Log.h"
#include "platform/media/FfmpegLog.h"
#include "platform/media/MediaInput.h"
#include "platform/media/MediaPresenter.h"
#include "platform/media/StereoResampler.h"
#include "platform/media/StreamDecoder.h"
#include "platform/media/StreamRecorder.h"
#include "platform/media/UrlUserInfo.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/avstring.h>
#include <libavutil/error.h>
}

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace orvane {
namespace {

using Clock = std::chrono::steady_clock;

// Gives a time as a plain integer, so that the I/O deadline can be kept in an atomic and compared
// with the current time.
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
struct ConnectionCloser {
    void operator()(AVIOContext* connection) const { avio_closep(&connection); }
};

// What the player reads through: the headsets' streams over http(s) (FFmpeg's https runs over tls
// and tcp, its http over tcp), local videos from files.
constexpr const char* kNetworkProtocols = "http,https,tls,tcp";
constexpr const char* kFileProtocols = "file";
// The demuxers of the containers played: MP4 (FFmpeg's "mov"), what headsets send, and for files
// also FLV. Not FLV streams: FLV's tracks appear only with their first packets, so probing them
// decodes pictures before any limit on their size can apply.
constexpr const char* kStreamContainers = "mov";
constexpr const char* kFileContainers = "mov,flv";

// The protocol FFmpeg would take `source` for: the letters before its first ':', if they can be a
// scheme; none for a plain path.
std::string_view ProtocolOf(std::string_view source) {
    constexpr std::string_view kSchemeCharacters =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+-.";
    const size_t length = std::min(source.find_first_not_of(kSchemeCharacters), source.size());
    if (length == 0 || length == source.size() || source[length] != ':')
        return {};
    return source.substr(0, length);
}

// True when FFmpeg already knows enough to decode every stream (a fragmented MP4's header says it
// all), so no probing by reading packets is needed.
bool StreamsDescribed(const AVFormatContext& format) {
    // Without this check the loop would accept an input with no streams, and probing would be
    // skipped just when it is needed.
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

} // namespace

// The body of the session's thread.
class MediaSessionRun {
public:
    explicit MediaSessionRun(FfmpegMediaSession& session)
        : _session(session), _live(FfmpegMediaSession::IsNetworkSource(session._source)),
          _shownSource(StripUrlUserInfo(session._source)) {}

    void Run() {
        if (!OpenSource() || !ReadHeader() || !OpenDecoders())
            return;
        StartRecording();
        _presenter.emplace(
            _live ? FramePacer::Source::Live : FramePacer::Source::File, _video.IsOpen(),
            MediaPresenter::Outputs{_session._id, _session._outputs.pictures, _session._outputs.audio,
                                    [this] { _session._outputs.report(MediaSessionReport::FirstPicture); }},
            MediaPresenter::Sync{_session._sleepMutex, _session._wake, _session._aborted});
        Play();
    }

private:
    // FFmpeg polls this during blocking calls; a nonzero result makes them give up, as a rule with
    // AVERROR_EXIT.
    static int Interrupt(void* opaque) {
        auto* session = static_cast<FfmpegMediaSession*>(opaque);
        return session->_aborted.load() || Nanoseconds(Clock::now()) > session->_ioDeadline.load();
    }

    void AllowIo(std::chrono::milliseconds timeout) {
        _session._ioDeadline = Nanoseconds(Clock::now() + timeout);
    }

    bool Aborted() const { return _session._aborted.load(); }
    bool TimedOut() const { return Nanoseconds(Clock::now()) > _session._ioDeadline.load(); }

    void Fail(const std::string& what, MediaSessionReport report = MediaSessionReport::Failed) {
        if (Aborted())
            return;
        log::Error("NetworkMediaPlayer: {}: {}", _shownSource, what);
        _session._outputs.report(report);
    }

    // The reason an FFmpeg call failed, in words an operator acts on: our own timeout (whatever FFmpeg
    // made of the read it cut short), a portal that refused the login (none, or a wrong one).
    std::string Reason(int code, std::chrono::milliseconds timeout) const {
        if (TimedOut())
            return fmt::format("no data for {:.1f} s", std::chrono::duration<double>(timeout).count());
        if (code == AVERROR_HTTP_UNAUTHORIZED)
            return "the login was refused (HTTP 401)";
        return ErrorText(code);
    }

    // FFmpeg's result, or the error that cut its reading short when it made do with what had come
    // (a stream-info probe that stalls halfway ends with what it has).
    int Outcome(int result) const { return result < 0 ? result : std::min(_io->error, 0); }

    void FailTooLarge(PictureSize picture) {
        Fail(fmt::format("the pictures are {}x{}, larger than media.maxPictureWidth x media.maxPictureHeight "
                         "({}x{})",
                         picture.width, picture.height, _session._largestPicture.width,
                         _session._largestPicture.height));
    }

    // Opens the source through the protocols the player needs only, following no redirect.
    bool OpenSource() {
        const std::string_view protocol = ProtocolOf(_session._source);
        if (!protocol.empty() && protocol != "http" && protocol != "https" && protocol != "file") {
            Fail("cannot open: the player plays only http://, https:// and files");
            return false;
        }
        AVDictionary* options = nullptr;
        av_dict_set(&options, "protocol_whitelist", _live ? kNetworkProtocols : kFileProtocols, 0);
        if (_live) {
            // A live stream cannot seek; asking would cost a second request.
            av_dict_set(&options, "seekable", "0", 0);
            // A redirect may point anywhere (FFmpeg would not even send the login there).
            av_dict_set(&options, "max_redirects", "0", 0);
            // A backstop only: the interrupt callback's deadline ends a stalled read first and says so.
            av_dict_set_int(&options, "rw_timeout",
                            2 * std::chrono::microseconds(_session._timeouts.stall).count(), 0);
        }
        AllowIo(_session._timeouts.open);
        const AVIOInterruptCB interrupt{&MediaSessionRun::Interrupt, &_session};
        AVIOContext* connection = nullptr;
        const int result =
            avio_open2(&connection, _session._source.c_str(), AVIO_FLAG_READ, &interrupt, &options);
        av_dict_free(&options);
        _io.reset(connection);
        if (result < 0) {
            // FFmpeg tells a redirect it does not follow no better than an answer that is no HTTP.
            const bool redirectOrNoHttp = _live && result == AVERROR(EIO) && !TimedOut();
            const bool loginRefused = result == AVERROR_HTTP_UNAUTHORIZED && !TimedOut();
            Fail("cannot open: " +
                     (redirectOrNoHttp
                          ? "the answer is a redirect (not followed) or no HTTP (" + ErrorText(result) + ")"
                          : Reason(result, _session._timeouts.open)),
                 loginRefused ? MediaSessionReport::LoginRefused : MediaSessionReport::Failed);
            return false;
        }
        return true;
    }

    // Finds the container from the first bytes (MP4, or for files also FLV), reads its header and, if
    // needed, probes the streams. A live stream is read in pieces (MediaInput), each by a demuxer of
    // this container with these options.
    bool ReadHeader() {
        const AVInputFormat* container = nullptr;
        int result = av_probe_input_buffer2(_io.get(), &container, _session._source.c_str(), nullptr, 0, 0);
        if (result < 0) {
            Fail("cannot open: " + Reason(result, _session._timeouts.open));
            return false;
        }
        if (av_match_list(container->name, _live ? kStreamContainers : kFileContainers, ',') <= 0) {
            Fail(fmt::format("cannot open: the {} is {}, not {}", _live ? "stream" : "file", container->name,
                             _live ? "MP4" : "MP4 or FLV"));
            return false;
        }
        AVDictionary* options = nullptr;
        // For whatever the demuxer might open itself.
        av_dict_set(&options, "protocol_whitelist", _live ? kNetworkProtocols : kFileProtocols, 0);
        if (_live) {
            av_dict_set(&options, "fflags", "nobuffer", 0);
            av_dict_set(&options, "probesize", "32768", 0);
            av_dict_set(&options, "analyzeduration", "200000", 0);
            av_dict_set(&options, "fpsprobesize", "0", 0);
        }
        result = _input.Open(
            *_io, {*container, _session._source, options, {&MediaSessionRun::Interrupt, &_session}},
            _live ? MediaInput::InPieces::Yes : MediaInput::InPieces::No);
        av_dict_free(&options);
        if (result < 0) {
            Fail("cannot open: " + Reason(result, _session._timeouts.open));
            return false;
        }
        if (!VideoFits())
            return false;
        AVFormatContext& format = _input.Format();
        if (!_live || !StreamsDescribed(format)) {
            // The probe decodes pictures: none of more pixels than the limit allows.
            std::vector<AVDictionary*> decoderOptions(format.nb_streams, nullptr);
            for (AVDictionary*& each : decoderOptions)
                av_dict_set_int(
                    &each, "max_pixels",
                    std::int64_t{_session._largestPicture.width} * _session._largestPicture.height, 0);
            result = Outcome(avformat_find_stream_info(&format, decoderOptions.data()));
            for (AVDictionary*& each : decoderOptions)
                av_dict_free(&each);
            if (result < 0) {
                Fail("cannot read the stream's format: " + Reason(result, _session._timeouts.open));
                return false;
            }
            return VideoFits();
        }
        return true;
    }

    // False, with the error line, when the pictures of the video to play are larger than the limit,
    // as far as the header (or the probe) tells their size.
    bool VideoFits() {
        AVFormatContext& format = _input.Format();
        const int video = av_find_best_stream(&format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        if (video < 0)
            return true;
        const AVCodecParameters& parameters = *format.streams[video]->codecpar;
        const PictureSize picture{parameters.width, parameters.height};
        if (picture.FitsIn(_session._largestPicture))
            return true;
        FailTooLarge(picture);
        return false;
    }

    bool OpenDecoders() {
        AVFormatContext& format = _input.Format();
        DecodeLatency latency = _live ? DecodeLatency::Low : DecodeLatency::Normal;
        std::string error;
        int video = av_find_best_stream(&format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        if (video >= 0 && !_video.Open(*format.streams[video], latency, _session._largestPicture, error)) {
            Fail(error);
            return false;
        }
        int audio = av_find_best_stream(&format, AVMEDIA_TYPE_AUDIO, -1, video, nullptr, 0);
        if (audio >= 0 && !_audio.Open(*format.streams[audio], latency, _session._largestPicture, error))
            log::Warning("NetworkMediaPlayer: {}: playing without sound: {}", _shownSource, error);
        if (!_video.IsOpen() && !_audio.IsOpen()) {
            Fail("no video or audio to play");
            return false;
        }
        for (unsigned i = 0; i < format.nb_streams; ++i) {
            bool used =
                static_cast<int>(i) == _video.StreamIndex() || static_cast<int>(i) == _audio.StreamIndex();
            format.streams[i]->discard = used ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
        }
        return true;
    }

    void StartRecording() {
        const std::string& file = _session._outputs.recordTo;
        if (file.empty())
            return;
        try {
            _recorder.emplace(file, _input.Format());
        } catch (const std::exception& failure) {
            log::Warning("NetworkMediaPlayer: {}: playing without recording: {}", _shownSource,
                         failure.what());
        }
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
            int result = _input.ReadFrame(*packet);
            // A packet cut short by the abort is neither decoded nor complained about.
            if (Aborted())
                return;
            if (result == AVERROR_EOF) {
                Drain(*frame);
                if (PicturesTooLarge() || Aborted() || (!_live && !_presenter->Finish()))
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
            if (_recorder)
                _recorder->Write(*packet, *_input.Format().streams[packet->stream_index]);
            if (StreamDecoder* decoder = DecoderOf(packet->stream_index)) {
                decoder->Send(packet.get());
                Deliver(*decoder, *frame);
            }
            av_packet_unref(packet.get());
            if (PicturesTooLarge())
                return;
        }
    }

    // True, with the error line, once the video decoder was refused a picture larger than the limit
    // (the stream's pictures grew).
    bool PicturesTooLarge() {
        const std::optional<PictureSize> refused = _video.IsOpen() ? _video.RefusedPicture() : std::nullopt;
        if (refused)
            FailTooLarge(*refused);
        return refused.has_value();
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
            // A null packet is FFmpeg's sign for the end of input, which releases frames held back
            // for reordering.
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
               av_q2d(_input.Format().streams[streamIndex]->time_base);
    }

    // Queued for the presenter, which shows each picture and plays each sound when it is due.
    void ShowPicture(const AVFrame& picture) {
        _presenter->AddPicture(picture, Seconds(picture, _video.StreamIndex()));
    }

    void PlaySound(const AVFrame& sound) {
        std::vector<float> samples;
        if (_resampler.Convert(sound, samples))
            _presenter->AddSound(std::move(samples), Seconds(sound, _audio.StreamIndex()));
    }

    FfmpegMediaSession& _session;
    const bool _live;
    const std::string _shownSource;
    std::unique_ptr<AVIOContext, ConnectionCloser> _io; // before _input: closed after its demuxers
    MediaInput _input;
    StreamDecoder _video;
    StreamDecoder _audio;
    StereoResampler _resampler;
    std::optional<StreamRecorder> _recorder;  // the file is finished when the session ends
    std::optional<MediaPresenter> _presenter; // last: stopped before the decoders go
};

FfmpegMediaSession::FfmpegMediaSession(std::uint64_t id, std::string source, MediaTimeouts timeouts,
                                       PictureSize largestPicture, Outputs outputs)
    : _id(id), _source(std::move(source)), _timeouts(timeouts), _largestPicture(largestPicture),
      _outputs(std::move(outputs)) {
    _thread = std::thread([this] {
        {
            FfmpegLog::QuietAfterAbort quiet(_aborted);
            MediaSessionRun run(*this);
            run.Run();
        }
        _finished = true;
    });
}

FfmpegMediaSession::~FfmpegMediaSession() {
    // Must precede the join, or the destructor would wait for the source to end by itself.
    Abort();
    _thread.join();
}

void FfmpegMediaSession::Abort() {
    {
        // Setting the flag under the lock keeps it from falling between SleepUntil's check and its
        // wait, where the wake-up would be lost.
        std::lock_guard lock(_sleepMutex);
        _aborted = true;
    }
    _wake.notify_all();
}

bool FfmpegMediaSession::IsNetworkSource(const std::string& source) {
    const std::string_view protocol = ProtocolOf(source);
    return protocol == "http" || protocol == "https";
}

} // namespace orvane
