#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace orvane {

// The voice chat's packet, carried as the link's opaque voice data (docs/protocol.md, voice):
//
//   u8  format      1
//   u32 sequence    frame number of the speaker, +1 per 20 ms frame, little-endian
//   u64 speaker id  the speaker's player id, little-endian (the player name is its hex form)
//   ... Opus        one 20 ms Opus packet, 1..1275 bytes
//
// Parse refuses anything else (wrong format, short, empty or oversized Opus data). Pure functions,
// any thread.
//
//   auto bytes = VoicePacket::Encode(7, id, opus);
//   if (auto packet = VoicePacket::Parse(bytes)) decoder.Decode(packet->opus, pcm);
struct VoicePacket {
    static constexpr std::uint8_t kFormat = 1;
    static constexpr size_t kHeaderBytes = 13;

    std::uint32_t sequence = 0;
    std::uint64_t speakerId = 0;
    // Points into the parsed bytes.
    std::span<const std::uint8_t> opus;

    static std::vector<std::uint8_t> Encode(std::uint32_t sequence, std::uint64_t speakerId,
                                            std::span<const std::uint8_t> opus);
    static std::optional<VoicePacket> Parse(std::span<const std::uint8_t> bytes);
};

// The player name of a speaker id: 16 lower-case hex digits.
std::string VoicePlayerName(std::uint64_t speakerId);

} // namespace orvane
