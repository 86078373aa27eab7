#pragma once

#include <string>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct AVStream;

// Decodes one stream of an open input. Worker thread only.
//
//   StreamDecoder video;
//   if (!video.Open(*stream, DecodeLatency::Low, error)) ...
//   video.Send(packet); while (video.Receive(frame)) Use(frame);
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

    bool Open(const AVStream& stream, DecodeLatency latency, std::string& error);
    bool IsOpen() const { return _context != nullptr; }
    int StreamIndex() const { return _streamIndex; }

    // A packet of this stream, or null to flush at the end of the input. A decoding error in one
    // packet is not fatal (the next keyframe repairs the picture): it is only logged by FFmpeg.
    void Send(const AVPacket* packet);
    // The next decoded frame, if one is ready.
    bool Receive(AVFrame& frame);

private:
    AVCodecContext* _context = nullptr;
    int _streamIndex = -1;
};

} // namespace orvane
