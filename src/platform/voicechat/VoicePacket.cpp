/*
 * Writes and reads the voice packet's fixed header followed by the Opus bytes. Encode builds a new
 * buffer, while Parse checks size and format before any field is read and returns a view of its
 * input.
 */
#include "platform/voicechat/VoicePacket.h"

#include "platform/voicechat/VoiceFormat.h"

#include <fmt/format.h>

namespace orvane {
namespace {

template <typename T> void PutLittleEndian(std::vector<std::uint8_t>& out, T value) {
    for (size_t i = 0; i < sizeof(T); ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// The caller must supply at least sizeof(T) bytes; Parse's size check sees to that. Each byte is
// widened to T before shifting, as the speaker id needs shifts up to 56.
template <typename T> T GetLittleEndian(std::span<const std::uint8_t> bytes) {
    T value = 0;
    for (size_t i = 0; i < sizeof(T); ++i)
        value |= static_cast<T>(bytes[i]) << (8 * i);
    return value;
}

} // namespace

std::vector<std::uint8_t> VoicePacket::Encode(std::uint32_t sequence, std::uint64_t speakerId,
                                              std::span<const std::uint8_t> opus) {
    std::vector<std::uint8_t> out;
    out.reserve(kHeaderBytes + opus.size());
    out.push_back(kFormat);
    PutLittleEndian(out, sequence);
    PutLittleEndian(out, speakerId);
    out.insert(out.end(), opus.begin(), opus.end());
    return out;
}

std::optional<VoicePacket> VoicePacket::Parse(std::span<const std::uint8_t> bytes) {
    // A bare header is refused too, so at least one Opus byte follows.
    if (bytes.size() <= kHeaderBytes || bytes.size() > kHeaderBytes + kMaxOpusPacketBytes ||
        bytes[0] != kFormat)
        return std::nullopt;
    VoicePacket packet;
    // The fields start at 1 and 5, after the format byte and the four sequence bytes.
    packet.sequence = GetLittleEndian<std::uint32_t>(bytes.subspan(1));
    packet.speakerId = GetLittleEndian<std::uint64_t>(bytes.subspan(5));
    packet.opus = bytes.subspan(kHeaderBytes);
    return packet;
}

std::string VoicePlayerName(std::uint64_t speakerId) {
    return fmt::format("{:016x}", speakerId);
}

} // namespace orvane
