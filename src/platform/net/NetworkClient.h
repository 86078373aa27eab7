#pragma once

#include "platform/address/NetworkUri.h"
#include "platform/net/EnetTransport.h"
#include "platform/net/MessageCodec.h"
#include "platform/net/SpawnedObjects.h"
#include "platform/runtime/MainThreadBinding.h"
#include "platform/runtime/Ref.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

namespace orvane {

class GameObject;
class MainThreadQueue;
class Scene;

enum class ClientState { Inactive, Connecting, Connected };

// The client side of the link for one scene: connects to a server, tells it when it is ready and
// asks for its player object, spawns the objects the server shows it from registered templates,
// applies their state, runs the client calls addressed to them, and sends commands and voice.
//
// Connect is refused, with a logged warning (rate-limited: every discovery reply asks), while the
// client is connecting or connected. Every transport event reaches the scene through the
// main-thread queue. When the link goes (lost, or a connection attempt that failed), the objects
// this client spawned are destroyed, the client is inactive again and onDisconnected runs;
// Disconnect does the same without onDisconnected. A message from the server that is malformed,
// unknown, or names an unknown template, object or component is logged and dropped.
//
// Templates are objects of this scene, best kept inactive: a spawn copies one ("NAME(Clone)"),
// sets its identity and state, then activates the copy. Main thread only; the queue must outlive
// the client.
//
//   NetworkClient client(scene, queue);
//   client.RegisterTemplate(playerTemplate);
//   client.onConnected = [&](ConnectionId) { client.Ready(); client.AddPlayer(); };
//   client.Connect("enet://127.0.0.1:7777");
class NetworkClient {
public:
    using ConnectionCallback = std::function<void(ConnectionId server)>;
    // A relayed voice packet and the net id of the speaker's player object.
    using VoiceCallback =
        std::function<void(std::uint32_t speakerNetId, std::span<const std::uint8_t> payload)>;

    // The client active (connecting or connected) in `scene`, or nullptr.
    static NetworkClient* ActiveIn(const Scene& scene);
    static bool active(const Scene& scene) { return ActiveIn(scene) != nullptr; }

    NetworkClient(Scene& scene, MainThreadQueue& queue);
    NetworkClient(const NetworkClient&) = delete;
    NetworkClient& operator=(const NetworkClient&) = delete;
    ~NetworkClient();

    // The template spawns may name by its object's name. An object without a NetworkIdentity is
    // refused with a logged error.
    bool RegisterTemplate(GameObject& original);

    // Starts connecting; false (logged) when refused or when the URI is not a link address.
    bool Connect(std::string_view uri, EnetTransportOptions options = {});
    void Disconnect();

    // Sent once connected: "show me objects" and "make my player object".
    void Ready();
    void AddPlayer();

    void SendCommand(const CallHeader& call, std::span<const std::uint8_t> arguments, Channel channel);
    // Sends voice on the unreliable channel; dropped while not connected.
    void SendVoice(std::span<const std::uint8_t> payload);

    ClientState state() const { return _state; }
    // The server this client is connecting or connected to; nullopt while inactive.
    const std::optional<NetworkUri>& serverUri() const { return _serverUri; }
    bool isActive() const { return _state != ClientState::Inactive; }
    bool isConnected() const { return _state == ClientState::Connected; }
    bool isReady() const { return _ready; }
    const SpawnedObjects& spawned() const { return _objects; }
    // This client's own player object, once spawned.
    NetworkIdentity* localPlayer() const { return _localPlayer.get(); }

    ConnectionCallback onConnected;
    ConnectionCallback onDisconnected;
    VoiceCallback onVoice;

private:
    friend struct ClientMessageHandler;

    void Handle(TransportEvent event);
    void Receive(std::span<const std::uint8_t> frame);
    void Send(const NetworkMessage& message);
    void EndSession();

    void OnSpawn(const SpawnMessage& spawn);
    void OnDestroy(const DestroyMessage& destroy);
    void OnStateChange(const StateChangeMessage& change);

    Scene& _scene;
    MainThreadQueue& _queue;
    std::unordered_map<std::string, Ref<GameObject>> _templates;
    std::unique_ptr<MainThreadBinding<NetworkClient>> _binding;
    std::unique_ptr<EnetTransport> _transport;
    ClientState _state = ClientState::Inactive;
    std::optional<NetworkUri> _serverUri;
    bool _ready = false;
    SpawnedObjects _objects;
    Ref<NetworkIdentity> _localPlayer;
};

} // namespace orvane
