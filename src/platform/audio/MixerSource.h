#pragma once

#include <atomic>
#include <cstddef>
#include <span>

namespace orvane {

enum class Mute { No, Yes };

// One input of the AudioMixer: renders blocks of the output format (AudioFormat.h) on the audio
// thread. Volume and mute may be set from any thread and apply from the next block; a muted source
// is still rendered (its stream keeps moving) but not heard.
class MixerSource {
public:
    virtual ~MixerSource() = default;

    // Audio thread: writes up to out.size() / kOutputChannels frames of interleaved stereo into
    // `out` and returns how many; the mixer treats the rest as silence.
    virtual size_t Render(std::span<float> out) = 0;

    // Gain applied to the rendered samples, clamped to [0, 1]. Default 1.
    void SetVolume(float volume);
    float Volume() const { return _volume.load(std::memory_order_relaxed); }
    void SetMute(Mute mute) { _muted.store(mute == Mute::Yes, std::memory_order_relaxed); }
    bool IsMuted() const { return _muted.load(std::memory_order_relaxed); }

private:
    std::atomic<float> _volume{1.0f};
    std::atomic<bool> _muted{false};
};

} // namespace orvane
