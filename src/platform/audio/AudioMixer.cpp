/*
 * Renders each source into a shared scratch block, adds it to the output at its volume, then
 * limits the sum and passes it to the spectrum. The list lock covers the whole rendering loop, so
 * Remove waits for a block in progress.
 */
#include "platform/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>

namespace orvane {

void AudioMixer::Add(std::shared_ptr<MixerSource> source) {
    std::lock_guard lock(_mutex);
    if (source && std::find(_sources.begin(), _sources.end(), source) == _sources.end())
        _sources.push_back(std::move(source));
}

void AudioMixer::Remove(const MixerSource* source) {
    std::lock_guard lock(_mutex);
    std::erase_if(_sources, [source](const auto& held) { return held.get() == source; });
}

size_t AudioMixer::SourceCount() const {
    std::lock_guard lock(_mutex);
    return _sources.size();
}

void AudioMixer::Mix(std::span<float> out) {
    std::fill(out.begin(), out.end(), 0.0f);
    {
        std::lock_guard lock(_mutex);
        // Grows only, so blocks of a size already seen cause no allocation here.
        if (_scratch.size() < out.size())
            _scratch.resize(out.size());
        const std::span<float> block(_scratch.data(), out.size());
        const size_t frames = out.size() / kOutputChannels;
        for (const auto& source : _sources) {
            // Render reports frames; scratch contents past them may be left from another source
            // and are not mixed.
            const size_t samples = std::min(source->Render(block), frames) * kOutputChannels;
            if (source->IsMuted())
                continue;
            const float volume = source->Volume();
            for (size_t i = 0; i < samples; ++i)
                out[i] += volume * block[i];
        }
    }
    for (float& sample : out)
        sample = Limit(sample);
    _spectrum.Feed(out);
}

float AudioMixer::Limit(float sample) {
    if (std::isnan(sample))
        return 0.0f;
    const float magnitude = std::fabs(sample);
    if (magnitude <= kLimiterKnee)
        return sample;
    constexpr float kRoom = 1.0f - kLimiterKnee;
    // The curve meets the straight part at the knee with the same slope. An input of 1.0 gives 0.8
    // + 0.2 * tanh(1), about 0.952.
    const float bent = kLimiterKnee + kRoom * std::tanh((magnitude - kLimiterKnee) / kRoom);
    return std::copysign(bent, sample);
}

} // namespace orvane
