#pragma once

#include "platform/audio/MixerSource.h"
#include "platform/audio/OutputSpectrum.h"

#include <memory>
#include <mutex>
#include <span>
#include <vector>

namespace orvane {

// Sums its sources into the output mix: each source's block times its volume (muted sources
// rendered but left out), then clipping protection, then the mix is fed to the spectrum.
//
// Clipping protection: samples within [-kLimiterKnee, kLimiterKnee] pass unchanged; beyond, a tanh
// curve bends them smoothly toward +-1, which they never exceed (no hard clipping of loud peaks
// where two voices overlap). NaN becomes 0.
//
// Add and Remove may be called from any thread while the audio thread mixes; after Remove returns
// the source is not rendered again. The list lock is held by Mix for one block.
//
//   mixer.Add(voice);            // main thread
//   mixer.Mix(block);            // audio thread, from the device callback
//   mixer.Remove(voice.get());
class AudioMixer {
public:
    static constexpr float kLimiterKnee = 0.8f;

    // Adding a source that is already mixed does nothing.
    void Add(std::shared_ptr<MixerSource> source);
    void Remove(const MixerSource* source);
    size_t SourceCount() const;

    // Audio thread: overwrites `out` (interleaved stereo) with the next block of the mix.
    void Mix(std::span<float> out);

    OutputSpectrum& spectrum() { return _spectrum; }

    static float Limit(float sample);

private:
    mutable std::mutex _mutex;
    std::vector<std::shared_ptr<MixerSource>> _sources;
    std::vector<float> _scratch;
    OutputSpectrum _spectrum;
};

} // namespace orvane
