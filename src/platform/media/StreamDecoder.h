#pragma once

#include "platform/media/MediaSession.h"

#include <mutex>
#include <optional>
#include <string>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct AVStream;

// Decodes one stream of an open input. Worker thread only.
//
//   StreamDecoder video;
//   if (!video.Open(*stream, DecodeLatency::Low, largest, error)) ...
//   video.Send(packet); while (video.Receive(frame)) Use(frame);
//   if (auto refused = video.RefusedPicture()) ... // the stream's pictures grew above `largest`
namespace orvane {

enum class DecodeLatency {
    Low,   // live: no frame threading (it delays each picture by a frame per thread), fast paths
    Normal // files: any threading
};

class StreamDecoder {
public:
    StreamDecoder() = default;
    ~StreamDecoder();
    StreamDecoder(const StreamDecoder&) = delete;
    StreamDecoder& operator=(const StreamDecoder&) = delete;

    // A video decoder gives no picture larger than `largestPicture`: it is refused the buffer for
    // it, so nothing is sized for it, and RefusedPicture tells its size.
    bool Open(const AVStream& stream, DecodeLatency latency, PictureSize largestPicture, std::string& error);
    bool IsOpen() const { return _context != nullptr; }
    int StreamIndex() const { return _streamIndex; }

    // A packet of this stream, or null to flush at the end of the input. A decoding error in one
    // packet is not fatal (the next keyframe repairs the picture): it is only logged by FFmpeg.
    void Send(const AVPacket* packet);
    // The next decoded frame, if one is ready.
    bool Receive(AVFrame& frame);

    // The size of the first picture refused for being larger than the limit, if any.
    std::optional<PictureSize> RefusedPicture() const;

private:
    // FFmpeg's get_buffer2: called before the decoder sizes a picture, on its threads.
    static int PictureBuffer(AVCodecContext* context, AVFrame* frame, int flags);

    AVCodecContext* _context = nullptr;
    int _streamIndex = -1;
    PictureSize _largestPicture;
    mutable std::mutex _refusedMutex;
    std::optional<PictureSize> _refused;
};

} // namespace orvane
