#pragma once

#include "platform/audio/AudioClip.h"
#include "platform/audio/MixerSource.h"

#include <atomic>
#include <memory>
#include <mutex>

namespace orvane {

enum class Looping { No, Yes };

// A mixer source that plays an AudioClip from its start, once or looping, converted to the output
// format: resampled from the clip's rate to 48 kHz by linear interpolation (a clip at 48 kHz is
// copied exactly), mono heard on both channels, channels beyond two ignored. A one-shot clip stops
// by itself at its end.
//
// Play, Stop, SetLoop and IsPlaying from any thread (the main thread); Render on the audio thread.
class ClipPlayer final : public MixerSource {
public:
    void Play(std::shared_ptr<AudioClip> clip, Looping loop);
    void Stop();
    void SetLoop(Looping loop);
    bool IsPlaying() const { return _playing.load(std::memory_order_acquire); }

    size_t Render(std::span<float> out) override;

private:
    mutable std::mutex _mutex;
    std::shared_ptr<AudioClip> _clip;
    double _position = 0; // in clip frames
    bool _loop = false;
    std::atomic<bool> _playing{false};
};

} // namespace orvane
