/*
 * Remuxes the first video stream and the audio streams of an input into an MP4 without decoding.
 * The constructor maps input to output streams, opens the file and writes the header; Write then
 * filters, rebases and forwards one packet at a time, and the destructor ends and closes the file.
 * Nothing here locks, so Write, Seconds and failed need one thread or the caller's own
 * synchronisation.
 */
#include "platform/media/StreamRecorder.h"

#include "platform/device/Log.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/mathematics.h>
}

#include <stdexcept>

namespace orvane {
namespace {

std::string ErrorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

constexpr AVRational kMicros{1, 1000000};

} // namespace

StreamRecorder::StreamRecorder(const std::filesystem::path& file, const AVFormatContext& input)
    : _file(file) {
    int result = avformat_alloc_output_context2(&_output, nullptr, "mp4", nullptr);
    if (result < 0)
        throw std::runtime_error("cannot record: " + ErrorText(result));
    _outputIndex.assign(input.nb_streams, -1);
    _lastDts.assign(input.nb_streams, AV_NOPTS_VALUE);
    for (unsigned i = 0; i < input.nb_streams; ++i) {
        const AVCodecParameters& parameters = *input.streams[i]->codecpar;
        if (parameters.codec_type != AVMEDIA_TYPE_VIDEO && parameters.codec_type != AVMEDIA_TYPE_AUDIO)
            continue;
        // Later video streams keep -1 in _outputIndex, so Write skips their packets; audio streams
        // are not limited in number.
        if (parameters.codec_type == AVMEDIA_TYPE_VIDEO) {
            if (_videoInput >= 0)
                continue;
            _videoInput = static_cast<int>(i);
        }
        AVStream* stream = avformat_new_stream(_output, nullptr);
        if (!stream || avcodec_parameters_copy(stream->codecpar, &parameters) < 0)
            throw std::runtime_error("cannot record: the stream's parameters cannot be copied");
        // The input container's tag may not be valid in MP4; zero lets the muxer choose one.
        stream->codecpar->codec_tag = 0;
        // Only a hint: avformat_write_header may replace it, which is why Write rescales to the
        // output stream's own time base.
        stream->time_base = input.streams[i]->time_base;
        _outputIndex[i] = stream->index;
    }
    if (_videoInput < 0)
        throw std::runtime_error("cannot record: the stream has no video");
    // Only the file protocol: the path is ours, but nothing in it may open a network resource.
    AVDictionary* openOptions = nullptr;
    av_dict_set(&openOptions, "protocol_whitelist", "file", 0);
    result = avio_open2(&_output->pb, file.c_str(), AVIO_FLAG_WRITE, nullptr, &openOptions);
    av_dict_free(&openOptions);
    if (result < 0) {
        avformat_free_context(_output);
        _output = nullptr;
        throw std::runtime_error("cannot record to " + file.string() + ": " + ErrorText(result));
    }
    // What is muxed goes to the file at once, the header and each fragment as they are complete:
    // nothing waits in a buffer of FFmpeg's for a crash to lose.
    _output->flush_packets = 1;
    AVDictionary* muxOptions = nullptr;
    av_dict_set(&muxOptions, "movflags", "frag_keyframe+empty_moov+default_base_moof", 0);
    result = avformat_write_header(_output, &muxOptions);
    av_dict_free(&muxOptions);
    if (result < 0) {
        avio_closep(&_output->pb);
        avformat_free_context(_output);
        _output = nullptr;
        throw std::runtime_error("cannot record to " + file.string() + ": " + ErrorText(result));
    }
    avio_flush(_output->pb);
}

StreamRecorder::~StreamRecorder() {
    if (!_output)
        return;
    // The trailer call also drains packets still queued for interleaving, so it has to precede
    // closing the file.
    if (!_failed)
        av_write_trailer(_output);
    avio_closep(&_output->pb);
    avformat_free_context(_output);
}

void StreamRecorder::Write(const AVPacket& packet, const AVStream& from) {
    const int input = packet.stream_index;
    // The size check covers streams the demuxer adds after construction, which have no entry in
    // _outputIndex.
    if (_failed || input < 0 || static_cast<size_t>(input) >= _outputIndex.size() || _outputIndex[input] < 0)
        return;
    const std::int64_t dts = packet.dts != AV_NOPTS_VALUE ? packet.dts : packet.pts;
    if (dts == AV_NOPTS_VALUE)
        return;
    // Streams may use different time bases; microseconds give them one clock to compare with the
    // start.
    const std::int64_t micros = av_rescale_q(dts, from.time_base, kMicros);
    if (!_started) {
        if (input != _videoInput || !(packet.flags & AV_PKT_FLAG_KEY))
            return;
        _started = true;
        _startMicros = micros;
    }
    if (micros < _startMicros)
        return;

    AVPacket* copy = av_packet_clone(&packet);
    if (!copy)
        return;
    AVStream* to = _output->streams[_outputIndex[input]];
    // The start goes back into this stream's units: at 1/90000, a start of 10,000,000 microseconds
    // is 900,000, so a dts of 990,000 becomes 90,000.
    const std::int64_t start = av_rescale_q(_startMicros, kMicros, from.time_base);
    copy->dts = dts - start;
    copy->pts = (packet.pts != AV_NOPTS_VALUE ? packet.pts : dts) - start;
    av_packet_rescale_ts(copy, from.time_base, to->time_base);
    // The muxer needs rising dts within a stream. After 5000, a dts of 4000 gets a shift of 1001
    // and becomes 5001; pts moves equally, keeping its distance.
    if (_lastDts[input] != AV_NOPTS_VALUE && copy->dts <= _lastDts[input]) {
        const std::int64_t shift = _lastDts[input] + 1 - copy->dts;
        copy->dts += shift;
        copy->pts += shift;
    }
    // The muxer rejects a packet whose pts lies before its dts.
    if (copy->pts < copy->dts)
        copy->pts = copy->dts;
    _lastDts[input] = copy->dts;
    copy->stream_index = to->index;
    copy->pos = -1;
    if (input == _videoInput)
        _lastVideoMicros = micros - _startMicros;
    // This call takes over the packet's data even when it fails; av_packet_free then releases the
    // emptied struct.
    const int result = av_interleaved_write_frame(_output, copy);
    av_packet_free(&copy);
    if (result < 0) {
        _failed = true;
        log::Warning("The recording {} stopped: {}", _file.string(), ErrorText(result));
    }
}

double StreamRecorder::Seconds() const {
    return static_cast<double>(_lastVideoMicros) / 1e6;
}

} // namespace orvane
