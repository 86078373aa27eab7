#pragma once

#include <cstdint>
#include <span>

struct OpusDecoder;

namespace orvane {

// Opus decoder for one speaker: 48 kHz mono, one 20 ms frame per call. A lost frame is rebuilt
// from the in-band FEC of the packet after it when that one is there (DecodeFec), otherwise
// concealed by Opus's loss concealment (Conceal), which continues the voice and fades it out.
//
// One thread at a time. Each call writes exactly kVoiceFrameSamples samples into `out` (silence
// when Opus refuses the packet, with the failure counted, never thrown: the bytes come from the
// network).
//
//   decoder.Decode(packet, pcm);        // a frame that arrived
//   decoder.DecodeFec(nextPacket, pcm); // the frame before nextPacket, which was lost
//   decoder.Conceal(pcm);               // a lost frame with nothing to rebuild it from
class OpusVoiceDecoder {
public:
    // Throws std::runtime_error when Opus refuses to make a decoder (out of memory).
    OpusVoiceDecoder();
    ~OpusVoiceDecoder();
    OpusVoiceDecoder(const OpusVoiceDecoder&) = delete;
    OpusVoiceDecoder& operator=(const OpusVoiceDecoder&) = delete;

    // Each returns false when Opus refused the data (out then holds silence). `out` holds at least
    // kVoiceFrameSamples samples.
    bool Decode(std::span<const std::uint8_t> packet, std::span<float> out);
    bool DecodeFec(std::span<const std::uint8_t> nextPacket, std::span<float> out);
    bool Conceal(std::span<float> out);
    void Reset();

    std::uint64_t failures() const { return _failures; }

private:
    bool Run(std::span<const std::uint8_t> packet, std::span<float> out, int fec);

    OpusDecoder* _decoder = nullptr;
    std::uint64_t _failures = 0;
};

} // namespace orvane
