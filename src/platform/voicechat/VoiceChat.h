#pragma once

#include "platform/runtime/Component.h"
#include "platform/runtime/Ref.h"
#include "platform/voicechat/SpeakerPlayout.h"
#include "platform/voicechat/VoiceJitterBuffer.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace orvane {

class AudioOutput;
class CaptureDevice;
class MainThreadQueue;
class NetworkManager;
class VoiceSender;
template <typename Owner> class MainThreadBinding;

// The voice chat of this program, carried by the scene's networking link. It is on while the
// component is live (its object switched on):
//
// - Sending: the microphone (48 kHz mono, opened when the chat goes on, and again at the next
//   transmission if it failed) is cut into 20 ms Opus frames on the capture thread; each packet
//   is handed to the main thread and sent as the link's voice message through
//   NetworkClient::ActiveIn(scene). Only while the chat is on, a live VoiceBroadcastTrigger is
//   unmuted, and the client is connected; otherwise nothing is encoded or sent.
// - Receiving: while on, the chat takes the link client's onVoice callback (one owner at a time;
//   it gives it back, empty, when switched off). Each speaker (by the net id the server stamps)
//   gets a SpeakerPlayout in the shared AudioOutput's mixer, which jitter-buffers, decodes and
//   plays it. Malformed packets, and packets of new speakers beyond kMaxSpeakers, are counted and
//   dropped. A speaker silent for kSpeakerIdle leaves the mix.
//
// The local player name is unique per run: the hex form of a random 64-bit id made with the
// component; it is what the voice packets carry as the speaker id.
//
// Scene data: `network` (the link; found by type when absent), `mainThreadQueue` (the frame
// loop's queue; the network manager's when null), `microphoneDevice` (empty: the default),
// `playout` (jitter buffer options). Main thread only.
//
//   auto& chat = object.AddComponent<VoiceChat>();
//   chat.network = &manager;
//   object.SetActive(true);                   // the chat starts
//   trigger.SetMute(Mute::No);                // and transmits
class VoiceChat final : public Component {
public:
    static constexpr std::chrono::seconds kSpeakerIdle{30};
    static constexpr size_t kMaxSpeakers = 32;

    Ref<NetworkManager> network;
    MainThreadQueue* mainThreadQueue = nullptr;
    std::string microphoneDevice;
    VoiceJitterBuffer::Options playout;

    VoiceChat();
    VoiceChat(const VoiceChat&) = delete;
    VoiceChat& operator=(const VoiceChat&) = delete;
    ~VoiceChat() override;

    const std::string& localPlayerName() const { return _playerName; }
    std::uint64_t localPlayerId() const { return _playerId; }
    bool isOn() const { return _binding != nullptr; }
    bool isTransmitting() const;
    std::uint64_t packetsSent() const { return _packetsSent; }
    std::uint64_t packetsRefused() const { return _packetsRefused; }
    // The remote speakers being played, by net id.
    std::map<std::uint32_t, SpeakerPlayout::Stats> SpeakerStats() const;

    // Opens or closes the transmission from the chat's state and the scene's triggers (which call
    // it whenever they change).
    void RefreshTransmission();

    void OnEnable() override;
    void OnDisable() override;
    void VisitReferences(ReferenceVisitor& visit) override { visit(network); }

private:
    struct CapturePath;
    struct Speaker {
        std::shared_ptr<SpeakerPlayout> playout;
        std::chrono::steady_clock::time_point lastHeard;
    };

    NetworkManager* FindNetwork();
    bool OpenMicrophone();
    void SendPacket(std::vector<std::uint8_t> packet);
    void Receive(std::uint32_t speakerNetId, std::span<const std::uint8_t> bytes);
    void DropIdleSpeakers(std::chrono::steady_clock::time_point now);
    void RemoveSpeakers();

    std::uint64_t _playerId;
    std::string _playerName;
    std::unique_ptr<MainThreadBinding<VoiceChat>> _binding;
    std::unique_ptr<CapturePath> _capture;
    std::unique_ptr<CaptureDevice> _microphone;
    bool _microphoneFailed = false;
    std::shared_ptr<AudioOutput> _output;
    Ref<NetworkManager> _listeningVia;
    std::map<std::uint32_t, Speaker> _speakers;
    std::uint64_t _packetsSent = 0;
    std::uint64_t _packetsRefused = 0;
};

} // namespace orvane
