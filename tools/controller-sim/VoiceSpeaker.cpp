/*
 * Encodes a whole clip into voice packets up front, then releases them by elapsed time.
 * FromSamples fills the packet list once; Due only moves an index forward through it, so no packet
 * is handed out twice.
 */
#include "VoiceSpeaker.h"

#include "platform/voicechat/VoiceFormat.h"
#include "platform/voicechat/VoiceSender.h"

namespace orvane {

constexpr std::chrono::nanoseconds kFrameDuration = std::chrono::milliseconds(20);

VoiceSpeaker::Opened VoiceSpeaker::Open(const std::filesystem::path& path, std::uint64_t speakerId) {
    WavReadResult read = ReadWav(path);
    if (!read.audio)
        return {std::nullopt, std::move(read.error)};
    return {FromSamples(*read.audio, speakerId), {}};
}

VoiceSpeaker VoiceSpeaker::FromSamples(const WavAudio& audio, std::uint64_t speakerId) {
    VoiceSpeaker speaker;
    std::vector<float> samples = Resample(audio.samples, audio.frequency, kVoiceFrequency);
    // The last partial frame is padded with silence so the end of the speech is sent too.
    samples.resize((samples.size() + kVoiceFrameSamples - 1) / kVoiceFrameSamples * kVoiceFrameSamples);
    VoiceSender sender(
        speakerId, [&](std::vector<std::uint8_t> packet) { speaker._packets.push_back(std::move(packet)); });
    sender.Feed(samples);
    return speaker;
}

std::vector<std::vector<std::uint8_t>> VoiceSpeaker::Due(std::chrono::nanoseconds elapsed) {
    // Packet 0 is due at once, hence the + 1: at 45 ms, 45 / 20 + 1 = 3 packets are due. A late
    // call returns all it missed, and the clamp to 0 keeps a negative count from becoming a huge
    // size_t.
    const auto due = std::min(_packets.size(),
                              static_cast<size_t>(std::max<std::int64_t>(0, elapsed / kFrameDuration + 1)));
    std::vector<std::vector<std::uint8_t>> out;
    for (; _handedOut < due; ++_handedOut)
        out.push_back(_packets[_handedOut]);
    return out;
}

std::chrono::nanoseconds VoiceSpeaker::duration() const {
    return kFrameDuration * static_cast<std::int64_t>(_packets.size());
}

} // namespace orvane
