#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

extern "C" {
struct AVFormatContext;
struct AVPacket;
struct AVStream;
}

// Keeps a copy of a stream as it plays: its packets, not decoded again, written to a fragmented
// MP4 (a fragment at each video keyframe, the header first), so the file can be played while it
// grows and after a crash loses at most the fragment being written.
//
// The copy starts at the first video keyframe (the audio before it is left out) and its times
// start at zero. Times that do not go forward are moved on by one unit, so a stream's seams do
// not stop the copy. The first write that fails is logged once; later packets are dropped.
//
//   StreamRecorder copy(file, *input);             // the input's streams, as opened
//   while (av_read_frame(input, packet) >= 0) copy.Write(*packet, *input->streams[packet->stream_index]);
//   // the destructor finishes the file
namespace orvane {

class StreamRecorder {
public:
    // Throws std::runtime_error when the file cannot be made or the streams cannot be copied.
    StreamRecorder(const std::filesystem::path& file, const AVFormatContext& input);
    ~StreamRecorder();
    StreamRecorder(const StreamRecorder&) = delete;
    StreamRecorder& operator=(const StreamRecorder&) = delete;

    // Copies one packet of `from`, the input stream it belongs to (the index is the packet's).
    void Write(const AVPacket& packet, const AVStream& from);
    // Seconds of video written so far.
    double Seconds() const;
    bool failed() const { return _failed; }

private:
    AVFormatContext* _output = nullptr;
    std::filesystem::path _file;
    // Per input stream: the output stream's index (-1: not copied) and the last time written.
    std::vector<int> _outputIndex;
    std::vector<std::int64_t> _lastDts;
    int _videoInput = -1;
    // The first keyframe's time, in microseconds; unset until it came.
    bool _started = false;
    std::int64_t _startMicros = 0;
    std::int64_t _lastVideoMicros = 0;
    bool _failed = false;
};

} // namespace orvane
