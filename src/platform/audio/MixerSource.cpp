/*
 * Stores a gain limited to 0..1; NaN, which clamp would pass through, becomes 0.
 */
#include "platform/audio/MixerSource.h"

#include <algorithm>
#include <cmath>

namespace orvane {

void MixerSource::SetVolume(float volume) {
    _volume.store(std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f), std::memory_order_relaxed);
}

} // namespace orvane
