/*
 * Wraps one FFmpeg decoder: Open configures it, Send feeds it packets and Receive takes frames out
 * until none is ready. For video, FFmpeg calls PictureBuffer to get each picture's memory, and the
 * size limit is applied there; a refusal is noted under a mutex for RefusedPicture to read. Send
 * and Receive use the context unchecked, so Open must have succeeded first.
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

bool StreamDecoder::Open(const AVStream& stream, DecodeLatency latency, PictureSize largestPicture,
                         std::string& error) {
    const AVCodec* codec = avcodec_find_decoder(stream.codecpar->codec_id);
    if (!codec) {
        error = std::string("no decoder for ") + avcodec_get_name(stream.codecpar->codec_id);
        return false;
    }
    _context = avcodec_alloc_context3(codec);
    if (!_context || avcodec_parameters_to_context(_context, stream.codecpar) < 0) {
        error = "cannot set up the decoder";
        // Also resets the pointer to null, so IsOpen stays false after a failure.
        avcodec_free_context(&_context);
        return false;
    }
    _context->pkt_timebase = stream.time_base;
    // Zero lets FFmpeg choose the number of threads.
    _context->thread_count = 0;
    if (latency == DecodeLatency::Low) {
        _context->flags |= AV_CODEC_FLAG_LOW_DELAY;
        _context->flags2 |= AV_CODEC_FLAG2_FAST;
        _context->thread_type = FF_THREAD_SLICE;
    }
    if (codec->type == AVMEDIA_TYPE_VIDEO) {
        _largestPicture = largestPicture;
        // Set before avcodec_open2, since frame threads work on copies of the context made there.
        _context->opaque = this;
        _context->get_buffer2 = &StreamDecoder::PictureBuffer;
#if LIBAVCODEC_VERSION_MAJOR < 60
        // PictureBuffer may be called on the frame threads at once (the only way from FFmpeg 6 on).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
        _context->thread_safe_callbacks = 1;
#pragma GCC diagnostic pop
#endif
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

void StreamDecoder::Send(const AVPacket* packet) {
    // The result is not looked at, so the caller empties Receive after each packet: a decoder with
    // undrained output can turn the next one away.
    avcodec_send_packet(_context, packet);
}

bool StreamDecoder::Receive(AVFrame& frame) {
    // False covers "needs more input", the end after a flush and a decoding error alike.
    return avcodec_receive_frame(_context, &frame) == 0;
}

std::optional<PictureSize> StreamDecoder::RefusedPicture() const {
    std::lock_guard lock(_refusedMutex);
    return _refused;
}

int StreamDecoder::PictureBuffer(AVCodecContext* context, AVFrame* frame, int flags) {
    auto& decoder = *static_cast<StreamDecoder*>(context->opaque);
    // The picture's own size; the frame's is the coded one, rounded up to whole macroblocks.
    const PictureSize picture{context->width, context->height};
    // A 1920 × 1080 H.264 picture is coded as 1920 × 1088, yet passes a limit of 1920 × 1080
    // because the context's size is compared.
    if (!picture.FitsIn(decoder._largestPicture)) {
        std::lock_guard lock(decoder._refusedMutex);
        if (!decoder._refused)
            decoder._refused = picture;
        return AVERROR(EINVAL);
    }
    return avcodec_default_get_buffer2(context, frame, flags);
}

} // namespace orvane
