#pragma once

#include <vector>

struct AVFrame;
struct SwrContext;

// Converts decoded sound of any layout, format and rate to interleaved stereo float at
// MediaAudioSink::kSampleRate. Worker thread only; rebuilds its context when the input changes.
namespace orvane {

class StereoResampler {
public:
    StereoResampler() = default;
    ~StereoResampler();
    StereoResampler(const StereoResampler&) = delete;
    StereoResampler& operator=(const StereoResampler&) = delete;

    // Replaces `out` with the converted samples; false when the sound cannot be converted.
    bool Convert(const AVFrame& sound, std::vector<float>& out);

private:
    bool Configure(const AVFrame& sound);

    SwrContext* _context = nullptr;
    int _format = -1;
    int _rate = 0;
    int _channels = 0;
};

} // namespace orvane
