#pragma once

#include "platform/net/EnetTransport.h"
#include "platform/net/MessageCodec.h"
#include "platform/net/SpawnedObjects.h"
#include "platform/runtime/MainThreadBinding.h"
#include "platform/runtime/Ref.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>

namespace orvane {

class GameObject;
class MainThreadQueue;
class Scene;

// The server side of the link for one scene: accepts many clients, makes one player object per
// client that asks (add-player) from the player template, and shows every object to every ready
// client: its spawn with full state (owner and local-player flags set only in the owner's copy),
// then a change set whenever its components have dirty bits (SendDirtyState, once a frame), client
// calls to every ready client (the owner included unless excluded), and its destruction. A
// client's objects are destroyed everywhere when it leaves. Commands run only from the object's
// owner where the call requires authority; voice from a client is relayed to every other ready
// client with the speaker's player net id.
//
// Everything a client sends is checked; what fails is logged and dropped, and the connection goes
// on. Every transport event reaches the scene through the main-thread queue. Main thread only;
// the queue must outlive the server.
//
//   NetworkServer server(scene, queue);
//   server.SetPlayerTemplate(&playerTemplate);
//   server.Listen(*Ipv4Endpoint::Parse("0.0.0.0", 7777), {});
//   // every frame, after the components ran:
//   server.SendDirtyState();
class NetworkServer {
public:
    using ConnectionCallback = std::function<void(ConnectionId client)>;
    using VoiceCallback = std::function<void(ConnectionId speaker, std::uint32_t speakerNetId,
                                             std::span<const std::uint8_t> payload)>;

    // The server active (listening) in `scene`, or nullptr.
    static NetworkServer* ActiveIn(const Scene& scene);
    static bool active(const Scene& scene) { return ActiveIn(scene) != nullptr; }

    NetworkServer(Scene& scene, MainThreadQueue& queue);
    NetworkServer(const NetworkServer&) = delete;
    NetworkServer& operator=(const NetworkServer&) = delete;
    ~NetworkServer();

    // The template of the player objects; it needs a NetworkIdentity (refused with a logged error).
    bool SetPlayerTemplate(GameObject* original);

    // Listens; the reason when the port cannot be opened. Refused while already listening.
    NetResult<std::uint16_t> Listen(Ipv4Endpoint local, EnetTransportOptions options = {});
    // Closes every connection and destroys the objects the server spawned.
    void Stop();

    // Sends the change sets of every object with dirty components to every ready client and clears
    // the bits; reports objects destroyed behind the server's back as destroyed.
    void SendDirtyState();
    void SendClientCall(const NetworkIdentity& target, const CallHeader& call,
                        std::span<const std::uint8_t> arguments, Channel channel, bool includeOwner);
    // Sends voice of the server's own (a speaker with net id `speakerNetId`, e.g. one the server
    // plays from a file) to every ready client on the unreliable channel.
    void SendVoice(std::uint32_t speakerNetId, std::span<const std::uint8_t> payload);

    bool isActive() const { return _transport != nullptr; }
    std::uint16_t port() const { return _transport ? _transport->LocalPort() : 0; }
    std::size_t connectionCount() const { return _connections.size(); }
    const SpawnedObjects& spawned() const { return _objects; }
    // The player object of a connection, once made.
    NetworkIdentity* PlayerOf(ConnectionId connection) const;

    ConnectionCallback onClientConnected;
    ConnectionCallback onClientDisconnected;
    VoiceCallback onVoice;

private:
    friend struct ServerMessageHandler;

    struct Connection {
        bool ready = false;
        Ref<NetworkIdentity> player;
    };

    void Handle(TransportEvent event);
    void Receive(ConnectionId sender, std::span<const std::uint8_t> frame);
    void OnReady(ConnectionId sender);
    void OnAddPlayer(ConnectionId sender);
    void OnVoice(ConnectionId sender, const VoiceMessage& voice);
    void OnDisconnected(ConnectionId client);

    SpawnMessage SpawnOf(NetworkIdentity& identity) const;
    void SendSpawn(SpawnMessage& spawn, ConnectionId owner, ConnectionId to);
    void SendToReady(std::span<const std::uint8_t> frame, Channel channel,
                     ConnectionId except = ConnectionId::None);
    void SendDestroy(std::uint32_t netId);
    void Send(ConnectionId to, const NetworkMessage& message);

    Scene& _scene;
    MainThreadQueue& _queue;
    Ref<GameObject> _playerTemplate;
    std::unique_ptr<MainThreadBinding<NetworkServer>> _binding;
    std::unique_ptr<EnetTransport> _transport;
    std::map<ConnectionId, Connection> _connections;
    SpawnedObjects _objects;
    std::uint32_t _nextNetId = 1;
};

} // namespace orvane
