#pragma once

#include "platform/audio/AudioRing.h"
#include "platform/audio/MixerSource.h"

#include <atomic>
#include <span>
#include <vector>

namespace orvane {

// A mixer source fed with pushed PCM: interleaved float at 48 kHz, mono or stereo (mono is heard
// on both channels). For streams decoded elsewhere: remote voices, the media player's audio.
// The queue is bounded: pushing more than it holds drops the oldest audio (counted), so a slow or
// stalled output never grows memory or delay beyond `capacitySeconds`. Underruns play silence.
//
// Push and Clear from any one producer thread; Render from the audio thread.
//
//   auto media = std::make_shared<PcmStreamSource>(2, 0.5);
//   output.mixer().Add(media);
//   media->Push(decodedStereo);        // decoder thread
class PcmStreamSource final : public MixerSource {
public:
    PcmStreamSource(int channels, double capacitySeconds);

    // Queues the whole frames of `interleaved`; returns the frames dropped to make room.
    size_t Push(std::span<const float> interleaved);
    void Clear() { _ring.Clear(); }

    size_t QueuedFrames() const { return _ring.QueuedFrames(); }
    size_t DroppedFrames() const { return _dropped.load(std::memory_order_relaxed); }
    int Channels() const { return static_cast<int>(_ring.FrameSize()); }

    size_t Render(std::span<float> out) override;

private:
    AudioRing _ring;
    std::vector<float> _mono;
    std::atomic<size_t> _dropped{0};
};

} // namespace orvane
