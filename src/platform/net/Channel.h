#pragma once

#include <cstdint>

namespace orvane {

// The two channels of a link: everything but voice travels reliable and ordered on channel 0;
// voice travels unreliable and unordered on channel 1, where a late packet is worth nothing.
enum class Channel : std::uint8_t { Reliable = 0, Unreliable = 1 };

inline constexpr std::uint8_t kChannelCount = 2;

} // namespace orvane
