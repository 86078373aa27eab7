/*
 * Stores a fixed-size block of interleaved samples and copies spans in and out of it as if it were
 * a circle. Create checks the sizes, Fits checks each request, and the copies then run under the
 * lock in at most two pieces.
 */
#include "platform/audio/AudioClip.h"

#include <algorithm>

namespace orvane {

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, int lengthSamples, int channels,
                                             int frequency) {
    if (lengthSamples < 1 || lengthSamples > kMaxFrames || channels < 1 || channels > 8 || frequency < 1000 ||
        frequency > 384000)
        return nullptr;
    // The constructor is private, so std::make_shared could not reach it.
    return std::shared_ptr<AudioClip>(new AudioClip(std::move(name), lengthSamples, channels, frequency));
}

AudioClip::AudioClip(std::string name, int lengthSamples, int channels, int frequency)
    : _name(std::move(name)), _samples(lengthSamples), _channels(channels), _frequency(frequency),
      _data(static_cast<size_t>(lengthSamples) * static_cast<size_t>(channels)) {}

// Here count is in samples but the offset is in frames. No lock is needed, since the sizes never
// change after construction.
bool AudioClip::Fits(size_t count, int offsetSamples) const {
    return offsetSamples >= 0 && offsetSamples < _samples && count <= _data.size();
}

bool AudioClip::GetData(std::span<float> data, int offsetSamples) const {
    if (!Fits(data.size(), offsetSamples))
        return false;
    std::lock_guard lock(_mutex);
    const size_t start = static_cast<size_t>(offsetSamples) * static_cast<size_t>(_channels);
    // For 4 stereo frames, reading 4 samples at frame 3 gives start 6 and first 2: samples 6 and
    // 7, then 0 and 1.
    const size_t first = std::min(data.size(), _data.size() - start);
    std::copy_n(_data.begin() + static_cast<ptrdiff_t>(start), first, data.begin());
    std::copy_n(_data.begin(), data.size() - first, data.begin() + static_cast<ptrdiff_t>(first));
    return true;
}

bool AudioClip::SetData(std::span<const float> data, int offsetSamples) {
    if (!Fits(data.size(), offsetSamples))
        return false;
    std::lock_guard lock(_mutex);
    const size_t start = static_cast<size_t>(offsetSamples) * static_cast<size_t>(_channels);
    const size_t first = std::min(data.size(), _data.size() - start);
    std::copy_n(data.begin(), first, _data.begin() + static_cast<ptrdiff_t>(start));
    std::copy_n(data.begin() + static_cast<ptrdiff_t>(first), data.size() - first, _data.begin());
    return true;
}

} // namespace orvane
