#pragma once

#include <span>

// Where a media player's sound goes: the output mixer implements it.
//
// The player calls it from its worker thread with interleaved stereo float samples at 48 kHz, in
// stream order, as they are decoded (a live stream's audio arrives at the network's pace, a file's
// at the file's own pace). Implementations queue and must not block for long; when their queue is
// full they drop the oldest samples, so the sound stays close to the picture.
//
//   class OutputMixer : public MediaAudioSink { void PushMediaAudio(std::span<const float>) override; ... };
namespace orvane {

class MediaAudioSink {
public:
    static constexpr int kSampleRate = 48000;
    static constexpr int kChannels = 2;

    virtual ~MediaAudioSink() = default;

    // `samples` holds kChannels values per frame (left, right).
    virtual void PushMediaAudio(std::span<const float> samples) = 0;
    // Playback stopped, was muted or switched source: drop whatever is still queued.
    virtual void ClearMediaAudio() = 0;
};

} // namespace orvane
