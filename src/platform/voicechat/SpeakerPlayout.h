#pragma once

#include "platform/audio/MixerSource.h"
#include "platform/voicechat/OpusVoiceDecoder.h"
#include "platform/voicechat/VoiceFormat.h"
#include "platform/voicechat/VoiceJitterBuffer.h"
#include "platform/voicechat/VoicePacket.h"

#include <array>
#include <cstdint>
#include <mutex>

namespace orvane {

// One remote speaker in the output mix: its jitter buffer and decoder. The network side hands in
// packets (Receive); the audio thread pulls 20 ms frames out of the jitter buffer as the device
// plays, decodes them (or rebuilds a lost one from the next packet's FEC, or conceals it) and
// renders them on both channels. The device's clock paces the playout, so there is no timer to
// drift against it and no queue of decoded audio to grow.
//
// A packet with another speaker id than the stream's (a new voice chat on the same player object)
// starts the stream afresh. Receive from one thread (the main thread); Render from the audio
// thread; the two meet under a short lock.
//
//   auto speaker = std::make_shared<SpeakerPlayout>(options);
//   output.mixer().Add(speaker);
//   speaker->Receive(*VoicePacket::Parse(bytes));   // main thread
class SpeakerPlayout final : public MixerSource {
public:
    struct Stats {
        VoiceJitterBuffer::Stats buffer;
        // The largest absolute sample decoded so far.
        float peak = 0;
        std::uint64_t decodeFailures = 0;
    };

    explicit SpeakerPlayout(VoiceJitterBuffer::Options options = {});

    VoiceJitterBuffer::Arrival Receive(const VoicePacket& packet);
    size_t Render(std::span<float> out) override;

    std::uint64_t speakerId() const;
    Stats stats() const;

private:
    // Fills _frame with the next 20 ms; false when the buffer says silence.
    bool NextFrame();

    mutable std::mutex _mutex;
    VoiceJitterBuffer _buffer;
    OpusVoiceDecoder _decoder;
    bool _haveSpeaker = false;
    std::uint64_t _speakerId = 0;
    std::array<float, kVoiceFrameSamples> _frame{};
    size_t _framePosition = kVoiceFrameSamples;
    float _peak = 0;
};

} // namespace orvane
