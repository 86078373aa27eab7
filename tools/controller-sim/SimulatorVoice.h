#pragma once

#include "VoiceSpeaker.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/Ref.h"

#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <vector>

namespace orvane {

class NetworkManager;
class VoiceRecorder;

// The controller simulator's voice: the server of `manager` already relays every client's voice
// to the other clients; this adds what a test or a demo needs to hear both directions.
//
// - `recorder` (optional, owned by the caller): gets every voice message a client sends, so each
//   client's speech lands in its own WAV file.
// - `speaker` (optional): speech played into the chat as one more speaker, under the net id
//   kSpeakerNetId, which no player object ever has (the server numbers those from 1 upwards).
//   It starts at scene time `sayAt`, or without one in the first frame in which a client has its
//   player object; packets then go out as their time comes, paced by the frame loop's clock, to
//   every client ready at that moment.
//
// Fields are scene data: set them while the object is inactive (Awake hooks into the manager's
// server, whose manager must already be awake). Main thread only.
//
//   voice.manager = &simulator.manager();
//   voice.recorder = &recorder;
//   voice.speaker = SimulatorVoice::LoadSpeech({"hello.wav"}, id).speaker;
class SimulatorVoice : public Component {
public:
    static constexpr std::uint32_t kSpeakerNetId = std::numeric_limits<std::uint32_t>::max();

    Ref<NetworkManager> manager;
    VoiceRecorder* recorder = nullptr;
    std::optional<VoiceSpeaker> speaker;
    std::optional<double> sayAt;

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    // The files one after another, as one talk spurt of speaker `speakerId`; the first file that
    // cannot be read ends it with the reason.
    static VoiceSpeaker::Opened LoadSpeech(const std::vector<std::filesystem::path>& files,
                                           std::uint64_t speakerId);

    bool speaking() const { return _start.has_value() && speaker && !speaker->finished(); }
    std::uint64_t packetsSaid() const { return _packetsSaid; }

private:
    bool TimeToStart() const;

    std::optional<Duration> _start;
    std::uint64_t _packetsSaid = 0;
};

} // namespace orvane
