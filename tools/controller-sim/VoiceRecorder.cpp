/*
 * Turns relayed voice packets into one WAV file per net id. Receive parses a packet, files it in
 * its speaker's pending map and calls Flush, which writes frames only while the reorder window is
 * full. Close flushes what is left without that wait, so it belongs after the last Receive: a file
 * it has closed takes no more samples.
 */
#include "VoiceRecorder.h"

#include "platform/device/Log.h"
#include "platform/voicechat/VoiceFormat.h"
#include "platform/voicechat/VoicePacket.h"

#include <array>

namespace orvane {

struct VoiceRecorder::Speaker {
    explicit Speaker(const std::filesystem::path& file) : path(file), wav(file, kVoiceFrequency) {}

    std::filesystem::path path;
    WavWriter wav;
    OpusVoiceDecoder decoder;
    std::uint32_t next = 0;                                    // the frame written next
    std::map<std::int64_t, std::vector<std::uint8_t>> pending; // by distance from `next`
};

VoiceRecorder::VoiceRecorder(std::filesystem::path directory) : _directory(std::move(directory)) {
    std::error_code failure;
    std::filesystem::create_directories(_directory, failure);
    _open = !failure && std::filesystem::is_directory(_directory);
    if (!_open)
        _error = "cannot make the folder " + _directory.string() + ": " + failure.message();
}

VoiceRecorder::~VoiceRecorder() {
    Close();
}

void VoiceRecorder::Receive(std::uint32_t speakerNetId, std::span<const std::uint8_t> payload) {
    const std::optional<VoicePacket> packet = VoicePacket::Parse(payload);
    if (!_open || !packet) {
        ++_refused;
        return;
    }
    auto& slot = _speakers[speakerNetId];
    if (!slot) {
        slot = std::make_unique<Speaker>(_directory / ("voice-" + std::to_string(speakerNetId) + ".wav"));
        // The slot stays even when its file cannot be opened, so the error is logged once per
        // speaker and later appends do nothing.
        if (!slot->wav.IsOpen())
            log::Error("Voice recorder cannot write {}.", slot->path.string());
        slot->next = packet->sequence;
    }
    Speaker& speaker = *slot;
    // The unsigned difference read as signed survives sequence wrap-around: with next at
    // 0xFFFFFFFF, sequence 1 is 2 ahead.
    const std::int64_t ahead = static_cast<std::int32_t>(packet->sequence - speaker.next);
    if (ahead < 0)
        return; // its place in the file has been written
    // A duplicate leaves the copy already pending in place.
    speaker.pending.try_emplace(ahead, packet->opus.begin(), packet->opus.end());
    Flush(speaker, false);
}

void VoiceRecorder::Flush(Speaker& speaker, bool all) {
    std::array<float, kVoiceFrameSamples> pcm{};
    // Packets 0, 1 and 2 wait; packet 3 fills the window and releases frame 0 only, since the rest
    // then move down to 0, 1 and 2.
    while (!speaker.pending.empty() &&
           (all || speaker.pending.rbegin()->first >= static_cast<std::int64_t>(kReorderFrames))) {
        const std::int64_t gap = speaker.pending.begin()->first;
        std::int64_t advance = 1;
        if (gap == 0) {
            speaker.decoder.Decode(speaker.pending.begin()->second, pcm);
            speaker.wav.Append(pcm);
        } else if (gap == 1) {
            // The packet used for FEC stays pending and is decoded as its own frame on a later
            // pass.
            speaker.decoder.DecodeFec(speaker.pending.begin()->second, pcm);
            speaker.wav.Append(pcm);
        } else if (gap <= static_cast<std::int64_t>(kConcealFrames)) {
            // One frame per pass: a lone packet 3 ahead conceals one frame, is then 2 ahead and
            // waits again unless `all` is set.
            speaker.decoder.Conceal(pcm);
            speaker.wav.Append(pcm);
        } else {
            // A pause between talk spurts: silence up to the next frame, at most kMaxSilenceSeconds.
            constexpr std::int64_t kMostFrames = kMaxSilenceSeconds * 50;
            // The cap is 60 * 50 = 3000 frames, yet `next` still moves by the whole gap, so the
            // following packet lands at distance 0.
            speaker.wav.AppendSilence(static_cast<size_t>(std::min(gap, kMostFrames)) * kVoiceFrameSamples);
            speaker.decoder.Reset();
            advance = gap;
        }
        speaker.next += static_cast<std::uint32_t>(advance);
        // Keys count from `next`, so they shift with it; only a frame just decoded from its own
        // packet drops out.
        std::map<std::int64_t, std::vector<std::uint8_t>> shifted;
        for (auto& [distance, opus] : speaker.pending)
            if (distance >= advance)
                shifted.emplace(distance - advance, std::move(opus));
        speaker.pending = std::move(shifted);
    }
}

void VoiceRecorder::Close() {
    for (auto& [netId, speaker] : _speakers) {
        Flush(*speaker, true);
        speaker->wav.Close();
    }
}

std::vector<std::filesystem::path> VoiceRecorder::files() const {
    std::vector<std::filesystem::path> paths;
    for (const auto& [netId, speaker] : _speakers)
        paths.push_back(speaker->path);
    return paths;
}

} // namespace orvane
