#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

struct OpusEncoder;

namespace orvane {

// Opus encoder for speech: 48 kHz mono, 20 ms frames, the VOIP application, 24 kbit/s, in-band
// FEC on and tuned for about 5 % loss, so a receiver can rebuild a lost frame from the next one.
// Discontinuous transmission is off: push-to-talk already keeps silence off the air.
//
// One thread at a time (the capture thread).
//
//   OpusVoiceEncoder encoder;
//   std::vector<std::uint8_t> packet = encoder.Encode(frame);   // 960 samples
class OpusVoiceEncoder {
public:
    static constexpr int kBitrate = 24000;
    static constexpr int kExpectedLossPercent = 5;

    // Throws std::runtime_error when Opus refuses to make an encoder (out of memory).
    OpusVoiceEncoder();
    ~OpusVoiceEncoder();
    OpusVoiceEncoder(const OpusVoiceEncoder&) = delete;
    OpusVoiceEncoder& operator=(const OpusVoiceEncoder&) = delete;

    // Encodes one frame of kVoiceFrameSamples samples; empty (with an error line) on failure or a
    // frame of another size.
    std::vector<std::uint8_t> Encode(std::span<const float> frame);
    // Forgets the previous frames, for the start of a new talk spurt.
    void Reset();

private:
    OpusEncoder* _encoder = nullptr;
};

} // namespace orvane
