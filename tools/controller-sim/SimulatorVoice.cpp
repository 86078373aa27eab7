/*
 * Passes incoming voice to a recorder and sends prepared speech to the clients. The two halves are
 * independent, and either may be absent. LoadSpeech turns WAV files into a speaker; Update waits
 * for TimeToStart, fixes the start time once, and from then on sends whatever packets the speaker
 * reports as due.
 */
#include "SimulatorVoice.h"

#include "VoiceRecorder.h"
#include "platform/device/Log.h"
#include "platform/net/NetworkManager.h"
#include "platform/runtime/Scene.h"
#include "platform/voicechat/VoiceFormat.h"

namespace orvane {

void SimulatorVoice::Awake() {
    if (recorder == nullptr)
        return;
    manager->server().onVoice = [this](ConnectionId, std::uint32_t speakerNetId,
                                       std::span<const std::uint8_t> payload) {
        recorder->Receive(speakerNetId, payload);
    };
}

void SimulatorVoice::OnDestroy() {
    // Without a recorder Awake set no hook, so there is none to clear.
    if (recorder != nullptr && manager)
        manager->server().onVoice = nullptr;
}

bool SimulatorVoice::TimeToStart() const {
    if (sayAt)
        return scene().time() >= *sayAt;
    // With no time given, speech waits for the first spawned object on the server.
    return !manager->server().spawned().Live().empty();
}

void SimulatorVoice::Update() {
    if (!speaker || speaker->finished())
        return;
    if (!_start) {
        if (!TimeToStart())
            return;
        _start = scene().now();
        log::Debug("controller-sim: saying {:.2f} s of speech as net id {}.",
                   std::chrono::duration<double>(speaker->duration()).count(), kSpeakerNetId);
    }
    // Due gets the time since the start, not the frame's length, so uneven frames do not add up to
    // drift.
    for (const std::vector<std::uint8_t>& payload : speaker->Due(scene().now() - *_start)) {
        manager->server().SendVoice(kSpeakerNetId, payload);
        ++_packetsSaid;
    }
    // Logged once, since later frames return at the top.
    if (speaker->finished())
        log::Debug("controller-sim: said {} voice packets.", _packetsSaid);
}

VoiceSpeaker::Opened SimulatorVoice::LoadSpeech(const std::vector<std::filesystem::path>& files,
                                                std::uint64_t speakerId) {
    // Resampled file by file, so files of different rates join into one continuous spurt.
    WavAudio speech{kVoiceFrequency, {}};
    for (const std::filesystem::path& file : files) {
        WavReadResult read = ReadWav(file);
        // The first unreadable file ends the load with its error, and speech already gathered is
        // discarded.
        if (!read.audio)
            return {std::nullopt, std::move(read.error)};
        const std::vector<float> samples =
            Resample(read.audio->samples, read.audio->frequency, kVoiceFrequency);
        speech.samples.insert(speech.samples.end(), samples.begin(), samples.end());
    }
    return {VoiceSpeaker::FromSamples(speech, speakerId), {}};
}

} // namespace orvane
