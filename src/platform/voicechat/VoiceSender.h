#pragma once

#include "platform/voicechat/OpusVoiceEncoder.h"
#include "platform/voicechat/VoiceFormat.h"

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace orvane {

// Turns a speaker's 48 kHz mono samples into voice packets: cuts them into 20 ms frames, encodes
// each with Opus and wraps it in a VoicePacket with the next sequence number and the speaker id.
// Blocks of any size may be fed; a packet leaves through `sink` as soon as its frame is complete.
//
// The sequence number tells time: it is the 20 ms slot in which the frame began, counted over
// everything fed or skipped. Skip lets time pass without sending (the microphone while muted), so
// receivers see the pause between two talk spurts for what it is. StartSpurt drops a partial frame
// and resets the encoder, for the start of a new transmission.
//
// One thread at a time (the capture thread); `sink` runs on it.
//
//   VoiceSender sender(id, [&](std::vector<std::uint8_t> packet) { Post(std::move(packet)); });
//   sender.Feed(captureBlock);
class VoiceSender {
public:
    using Sink = std::function<void(std::vector<std::uint8_t> packet)>;

    VoiceSender(std::uint64_t speakerId, Sink sink);

    void Feed(std::span<const float> samples);
    void Skip(size_t samples) { _samplesSeen += samples; }
    void StartSpurt();

    std::uint64_t speakerId() const { return _speakerId; }
    std::uint64_t samplesSeen() const { return _samplesSeen; }

private:
    std::uint64_t _speakerId;
    Sink _sink;
    OpusVoiceEncoder _encoder;
    std::array<float, kVoiceFrameSamples> _frame{};
    size_t _filled = 0;
    std::uint64_t _frameStart = 0;
    std::uint64_t _samplesSeen = 0;
};

} // namespace orvane
