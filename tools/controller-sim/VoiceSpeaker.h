#pragma once

#include "WavFile.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace orvane {

// Plays a WAV file into the voice chat as a speaker: the file (any rate, mixed to mono, see
// ReadWav) is resampled to 48 kHz and encoded at once into the voice packets of one talk spurt,
// exactly as a VoiceChat sends its microphone; Due hands them out at the pace of speech (packet n
// at n * 20 ms after the start), for the caller to send. No thread and no clock of its own.
//
// For the controller simulator's --say. One thread at a time.
//
//   auto speaker = VoiceSpeaker::Open("hello.wav", id);
//   if (!speaker.speaker) log::Error("{}", speaker.error);
//   const auto start = std::chrono::steady_clock::now();
//   for (auto& payload : speaker.speaker->Due(std::chrono::steady_clock::now() - start))
//       send(payload);
class VoiceSpeaker {
public:
    struct Opened;

    static Opened Open(const std::filesystem::path& path, std::uint64_t speakerId);
    static VoiceSpeaker FromSamples(const WavAudio& audio, std::uint64_t speakerId);

    // The packets whose time has come `elapsed` after the start that have not been handed out yet.
    std::vector<std::vector<std::uint8_t>> Due(std::chrono::nanoseconds elapsed);
    bool finished() const { return _handedOut == _packets.size(); }
    std::chrono::nanoseconds duration() const;
    size_t packetCount() const { return _packets.size(); }

private:
    std::vector<std::vector<std::uint8_t>> _packets;
    size_t _handedOut = 0;
};

struct VoiceSpeaker::Opened {
    std::optional<VoiceSpeaker> speaker;
    std::string error;
};

} // namespace orvane
