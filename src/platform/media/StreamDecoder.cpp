/*
 * Wraps one FFmpeg decoder: Open picks and configures it from the stream's parameters, then
 * packets go in through Send and frames come out through Receive. Open must succeed before either
 * is called. A failed Open frees the context, which keeps IsOpen false.
 */
#include "platform/media/StreamDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
}

namespace orvane {

StreamDecoder::~StreamDecoder() {
    avcodec_free_context(&_context);
}

bool StreamDecoder::Open(const AVStream& stream, DecodeLatency latency, std::string& error) {
    const AVCodec* codec = avcodec_find_decoder(stream.codecpar->codec_id);
    if (!codec) {
        error = std::string("no decoder for ") + avcodec_get_name(stream.codecpar->codec_id);
        return false;
    }
    _context = avcodec_alloc_context3(codec);
    if (!_context || avcodec_parameters_to_context(_context, stream.codecpar) < 0) {
        error = "cannot set up the decoder";
        avcodec_free_context(&_context);
        return false;
    }
    // Lets the decoder interpret packet timestamps in the stream's own units.
    _context->pkt_timebase = stream.time_base;
    // Zero lets FFmpeg choose the number of threads.
    _context->thread_count = 0;
    if (latency == DecodeLatency::Low) {
        _context->flags |= AV_CODEC_FLAG_LOW_DELAY;
        _context->flags2 |= AV_CODEC_FLAG2_FAST;
        _context->thread_type = FF_THREAD_SLICE;
    }
    int result = avcodec_open2(_context, codec, nullptr);
    if (result < 0) {
        char text[AV_ERROR_MAX_STRING_SIZE] = {};
        av_strerror(result, text, sizeof text);
        error = std::string("cannot open the ") + codec->name + " decoder: " + text;
        avcodec_free_context(&_context);
        return false;
    }
    _streamIndex = stream.index;
    return true;
}

// The result is not passed on, and FFmpeg can refuse a packet while finished frames wait, so call
// Receive until it returns false before the next Send.
void StreamDecoder::Send(const AVPacket* packet) {
    avcodec_send_packet(_context, packet);
}

bool StreamDecoder::Receive(AVFrame& frame) {
    // False covers "needs more input", end of stream and decoding errors alike.
    return avcodec_receive_frame(_context, &frame) == 0;
}

} // namespace orvane
