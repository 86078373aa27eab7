/*
 * Runs a scene's voice chat in both directions. OnEnable builds the main-thread binding, the
 * capture path, the shared output and the network callback in that order, then opens the
 * microphone. Captured blocks pass on the capture thread through CapturePath into the sender,
 * whose packets come back through the binding to SendPacket; network bytes go to Receive, which
 * feeds one playout per speaker in the mixer. The atomic `transmitting` flag is the gate between
 * the two threads, set by RefreshTransmission and cleared by OnDisable, which takes the parts down
 * again.
 */
#include "platform/voicechat/VoiceChat.h"

#include "platform/audio/AudioOutput.h"
#include "platform/audio/CaptureDevice.h"
#include "platform/device/Log.h"
#include "platform/net/NetworkClient.h"
#include "platform/net/NetworkManager.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/MainThreadBinding.h"
#include "platform/runtime/Scene.h"
#include "platform/voicechat/VoiceBroadcastTrigger.h"
#include "platform/voicechat/VoicePacket.h"
#include "platform/voicechat/VoiceSender.h"

#include <random>

namespace orvane {
namespace {

std::uint64_t RandomPlayerId() {
    // Two draws fill the high and the low 32 bits. Zero is drawn again, so an id is never 0.
    std::random_device random;
    std::uint64_t id = 0;
    while (id == 0)
        id = (static_cast<std::uint64_t>(random()) << 32) ^ random();
    return id;
}

} // namespace

// What the capture thread touches: the gate and the sender. Outlives the capture device.
struct VoiceChat::CapturePath {
    CapturePath(std::uint64_t speakerId, VoiceSender::Sink sink) : sender(speakerId, std::move(sink)) {}

    // Capture thread.
    void Deliver(std::span<const float> block) {
        // A closed gate still counts the samples, so the sequence goes on through a pause: 48000
        // skipped samples move it by 50 frames of 960.
        if (!transmitting.load(std::memory_order_acquire)) {
            spurtRunning = false;
            sender.Skip(block.size());
            return;
        }
        // The first block after the gate opens starts a spurt, so a partial frame left from before
        // the pause is not joined to new sound.
        if (!spurtRunning) {
            sender.StartSpurt();
            spurtRunning = true;
        }
        sender.Feed(block);
    }

    std::atomic<bool> transmitting{false};
    VoiceSender sender;
    bool spurtRunning = false; // capture thread only
};

VoiceChat::VoiceChat() : _playerId(RandomPlayerId()), _playerName(VoicePlayerName(_playerId)) {}

VoiceChat::~VoiceChat() = default;

bool VoiceChat::isTransmitting() const {
    return _capture && _capture->transmitting.load(std::memory_order_relaxed);
}

void VoiceChat::OnEnable() {
    NetworkManager* manager = FindNetwork();
    // The component's own queue wins over the manager's. With neither, no binding is made, isOn()
    // stays false, and RefreshTransmission and OnDisable return at once.
    MainThreadQueue* queue = mainThreadQueue ? mainThreadQueue : manager ? manager->mainThreadQueue : nullptr;
    if (queue == nullptr) {
        log::Error("Voice chat on '{}' has no main-thread queue: it stays off.", gameObject().name());
        return;
    }
    _binding = std::make_unique<MainThreadBinding<VoiceChat>>(*queue, *this);
    // The sink is bound through _binding, so the binding has to exist first. The microphone
    // callback holds a raw pointer to this object, so OpenMicrophone can only come later.
    _capture = std::make_unique<CapturePath>(
        _playerId, _binding->Bind<std::vector<std::uint8_t>>(&VoiceChat::SendPacket));
    _output = AudioOutput::Shared();
    if (manager != nullptr) {
        manager->client().onVoice = [self = Ref<VoiceChat>(this)](std::uint32_t speaker,
                                                                  std::span<const std::uint8_t> bytes) {
            if (VoiceChat* chat = self.get())
                chat->Receive(speaker, bytes);
        };
        // Kept apart from `network`, which may be reassigned while the chat is on: OnDisable must
        // clear the callback on the manager that got it.
        _listeningVia = manager;
    } else {
        log::Warning("Voice chat on '{}' found no switched-on network manager: it can neither send nor hear.",
                     gameObject().name());
    }
    _microphoneFailed = false;
    OpenMicrophone();
    log::Debug("Voice chat on as player {}.", _playerName);
    RefreshTransmission();
}

void VoiceChat::OnDisable() {
    if (!isOn())
        return;
    // The order matters: the microphone goes before the capture path its callback points to, and
    // the speakers leave the mixer before _output is released.
    _capture->transmitting = false;
    _microphone.reset(); // waits for a capture callback under way
    _binding.reset();    // packets still queued for the main thread are dropped
    _capture.reset();
    if (NetworkManager* manager = _listeningVia.get())
        manager->client().onVoice = nullptr;
    _listeningVia = nullptr;
    RemoveSpeakers();
    _output.reset();
    log::Debug("Voice chat off.");
}

void VoiceChat::RefreshTransmission() {
    if (!isOn())
        return;
    bool open = false;
    for (VoiceBroadcastTrigger* trigger : scene().FindObjectsOfType<VoiceBroadcastTrigger>())
        open = open || (trigger->isActiveAndEnabled() && !trigger->isMuted());
    // A microphone that failed earlier is tried again here; if it fails once more, the gate stays
    // shut although a trigger is open.
    if (open && !_microphone && !OpenMicrophone())
        open = false;
    _capture->transmitting.store(open, std::memory_order_release);
}

NetworkManager* VoiceChat::FindNetwork() {
    if (!network)
        network = scene().FindObjectOfType<NetworkManager>();
    // A manager that was never switched on has not made its client yet.
    NetworkManager* manager = network.get();
    return manager && manager->gameObject().activeInHierarchy() ? manager : nullptr;
}

bool VoiceChat::OpenMicrophone() {
    if (_microphone)
        return true;
    // Held locally until it proves open, so a non-null _microphone means a device that did open.
    auto microphone = std::make_unique<CaptureDevice>(
        microphoneDevice, kVoiceFrequency,
        [capture = _capture.get()](std::span<const float> block) { capture->Deliver(block); });
    if (!microphone->IsOpen()) {
        // Said once per failure streak: a refused microphone is retried at every transmission.
        if (!_microphoneFailed)
            log::Error("Voice chat cannot open the microphone: {}", microphone->error());
        _microphoneFailed = true;
        return false;
    }
    _microphoneFailed = false;
    _microphone = std::move(microphone);
    return true;
}

void VoiceChat::SendPacket(std::vector<std::uint8_t> packet) {
    // A packet may have been queued before the gate closed; it is dropped here rather than sent
    // late.
    if (!isTransmitting())
        return;
    NetworkClient* client = NetworkClient::ActiveIn(scene());
    if (client == nullptr || !client->isConnected())
        return;
    client->SendVoice(packet);
    ++_packetsSent;
}

void VoiceChat::Receive(std::uint32_t speakerNetId, std::span<const std::uint8_t> bytes) {
    const std::optional<VoicePacket> packet = VoicePacket::Parse(bytes);
    if (!packet || packet->speakerId == _playerId) {
        ++_packetsRefused;
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    // Idle speakers go before the limit is checked: with 32 entries, one that has been silent for
    // 31 seconds makes room for a new one.
    DropIdleSpeakers(now);
    if (!_speakers.contains(speakerNetId) && _speakers.size() >= kMaxSpeakers) {
        // Each speaker costs a decoder and a buffer: a flood of new ids must not exhaust memory.
        ++_packetsRefused;
        return;
    }
    Speaker& speaker = _speakers[speakerNetId];
    if (!speaker.playout) {
        speaker.playout = std::make_shared<SpeakerPlayout>(playout);
        _output->mixer().Add(speaker.playout);
        log::Debug("Voice chat hears player {} (net id {}).", VoicePlayerName(packet->speakerId),
                   speakerNetId);
    }
    speaker.lastHeard = now;
    speaker.playout->Receive(*packet);
}

void VoiceChat::DropIdleSpeakers(std::chrono::steady_clock::time_point now) {
    std::erase_if(_speakers, [&](const auto& entry) {
        if (now - entry.second.lastHeard < kSpeakerIdle)
            return false;
        _output->mixer().Remove(entry.second.playout.get());
        return true;
    });
}

void VoiceChat::RemoveSpeakers() {
    for (const auto& [netId, speaker] : _speakers)
        _output->mixer().Remove(speaker.playout.get());
    _speakers.clear();
}

std::map<std::uint32_t, SpeakerPlayout::Stats> VoiceChat::SpeakerStats() const {
    std::map<std::uint32_t, SpeakerPlayout::Stats> stats;
    for (const auto& [netId, speaker] : _speakers)
        stats[netId] = speaker.playout->stats();
    return stats;
}

} // namespace orvane
