#pragma once

#include <cstddef>
#include <cstdint>

// What the codec accepts, one source for both directions: the decoder refuses a payload beyond
// these and the encoder refuses to write one, so every payload we write is one we read.
namespace orvane::NrbfLimits {

// Elements of one array (a null run could otherwise make a few bytes stand for billions of list
// elements); the patient list and the clinical-state map hold at most this many entries.
inline constexpr std::uint32_t kMaxArrayLength = 1u << 20;
// Bytes of one payload: offsets and lengths are 31-bit numbers in the format.
inline constexpr std::size_t kMaxPayloadBytes = 0x7FFFFFFF;

} // namespace orvane::NrbfLimits
