#pragma once

#include <cstddef>

namespace orvane {

// The voice chat's audio: mono float at 48 kHz, coded in 20 ms Opus frames.
inline constexpr int kVoiceFrequency = 48000;
inline constexpr size_t kVoiceFrameSamples = 960;
inline constexpr double kVoiceFrameSeconds = 0.02;
// The largest Opus packet of one frame.
inline constexpr size_t kMaxOpusPacketBytes = 1275;

} // namespace orvane
