#pragma once

#include <cstddef>

namespace orvane {

// The output mix: interleaved 32-bit float, stereo, 48 kHz. Every mixer source renders in this
// format; samples are nominally in [-1, 1].
inline constexpr int kOutputFrequency = 48000;
inline constexpr int kOutputChannels = 2;

// Number of values GetSpectrumData fills: the first half of a 512-point transform of channel 0.
inline constexpr size_t kSpectrumSize = 256;

} // namespace orvane
