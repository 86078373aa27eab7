/*
 * Runs the server side of the link. Transport events arrive through a main-thread binding at
 * Handle, which keeps the connection table and has received frames decoded and routed to a handler
 * by message type. A ready message earns a client the spawns of the live objects, and from then on
 * broadcasts reach it; an add-player request makes it an owned copy of the template.
 * SendDirtyState turns dirty components into change messages and has to be called regularly while
 * the server listens. A disconnect destroys the client's objects and tells the ready clients that
 * remain.
 */
#include "platform/net/NetworkServer.h"

#include "platform/device/Log.h"
#include "platform/device/LogRateLimit.h"
#include "platform/net/ActivePeers.h"
#include "platform/net/CallDispatcher.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/net/WriterPool.h"
#include "platform/runtime/Scene.h"

namespace orvane {

// Routes each decoded message from a client to its handler; both kinds of call go to the
// dispatcher, which answers a client call with its guard line; other messages only a client
// accepts are dropped. A client can send what is dropped as fast as it likes, so each kind of drop line is
// rate-limited (LogRateLimit).
struct ServerMessageHandler {
    NetworkServer& server;
    ConnectionId sender;

    void operator()(const ReadyMessage&) const { server.OnReady(sender); }
    void operator()(const AddPlayerMessage&) const { server.OnAddPlayer(sender); }
    void operator()(const CommandMessage& command) const {
        CallDispatcher::Dispatch(CallDispatcher::Side::Server, RemoteCallKind::Command, command.envelope,
                                 server._objects, sender);
    }
    void operator()(const ClientCallMessage& call) const {
        CallDispatcher::Dispatch(CallDispatcher::Side::Server, RemoteCallKind::ClientCall, call.envelope,
                                 server._objects, sender);
    }
    void operator()(const VoiceMessage& voice) const { server.OnVoice(sender, voice); }
    void operator()(const ErrorMessage& error) const {
        log::Warning("Connection {} reported: {}", static_cast<std::uint32_t>(sender), error.text);
    }
    // Overload resolution prefers the exact overloads above, so this template takes only spawn,
    // destroy and state-change messages. The static exists once per instantiated type, which gives
    // each of the three a limiter of its own.
    template <typename Other> void operator()(const Other& message) const {
        static log::LogRateLimit dropped("dropped messages of the wrong side");
        dropped.Warning("Dropped a message of type {} from connection {}: only a client accepts it.",
                        static_cast<int>(TypeOf(NetworkMessage{message})),
                        static_cast<std::uint32_t>(sender));
    }
};

NetworkServer* NetworkServer::ActiveIn(const Scene& scene) {
    return ActivePeers<NetworkServer>::Find(scene);
}

NetworkServer::NetworkServer(Scene& scene, MainThreadQueue& queue) : _scene(scene), _queue(queue) {}

NetworkServer::~NetworkServer() {
    _binding.reset();
    _transport.reset();
    ActivePeers<NetworkServer>::Clear(_scene, *this);
}

// A null original is accepted and clears the template, while a refused one leaves the earlier
// template in place. The identity check is what lets OnAddPlayer dereference the copy's
// NetworkIdentity without testing it.
bool NetworkServer::SetPlayerTemplate(GameObject* original) {
    if (original != nullptr && original->GetComponent<NetworkIdentity>() == nullptr) {
        log::Error("Player template '{}' refused: it has no NetworkIdentity.", original->Path());
        return false;
    }
    _playerTemplate = original;
    return true;
}

NetResult<std::uint16_t> NetworkServer::Listen(Ipv4Endpoint local, EnetTransportOptions options) {
    if (isActive())
        return NetFailure<std::string>{"the server is already listening"};
    // The binding has to exist before the transport, which takes the callback made from it. When
    // listening fails it is dropped again, so no half-started state remains.
    _binding = std::make_unique<MainThreadBinding<NetworkServer>>(_queue, *this);
    NetResult<std::unique_ptr<EnetTransport>> transport =
        EnetTransport::Listen(local, options, _binding->Bind(&NetworkServer::Handle));
    if (!transport) {
        _binding.reset();
        return NetFailure<std::string>{transport.Error()};
    }
    _transport = std::move(transport.Value());
    ActivePeers<NetworkServer>::Set(_scene, *this);
    return _transport->LocalPort();
}

void NetworkServer::Stop() {
    // The transport is gone before the objects are destroyed, so no destroy messages go out for
    // them.
    _binding.reset();
    _transport.reset();
    _connections.clear();
    ActivePeers<NetworkServer>::Clear(_scene, *this);
    _objects.DestroyAll(_scene);
}

NetworkIdentity* NetworkServer::PlayerOf(ConnectionId connection) const {
    const auto found = _connections.find(connection);
    // nullptr covers both an unknown connection and one that has no player object.
    return found == _connections.end() ? nullptr : found->second.player.get();
}

void NetworkServer::Handle(TransportEvent event) {
    switch (event.kind) {
    case TransportEventKind::Connected:
        // Assigning a fresh Connection, rather than only inserting one, also replaces anything
        // left under the same id. The entry exists before the callback runs.
        _connections[event.connection] = Connection{};
        if (onClientConnected)
            onClientConnected(event.connection);
        break;
    case TransportEventKind::Disconnected:
        OnDisconnected(event.connection);
        break;
    case TransportEventKind::Received:
        Receive(event.connection, event.data);
        break;
    }
}

void NetworkServer::Receive(ConnectionId sender, std::span<const std::uint8_t> frame) {
    // A frame that cannot be decoded costs only itself: it is dropped and the connection stays
    // open.
    NetResult<NetworkMessage, NetworkReadError> message = MessageCodec::Decode(frame);
    if (!message) {
        static log::LogRateLimit dropped("dropped malformed messages");
        dropped.Warning("Dropped a malformed message from connection {}: {}",
                        static_cast<std::uint32_t>(sender), message.Error().what());
        return;
    }
    std::visit(ServerMessageHandler{*this, sender}, message.Value());
}

void NetworkServer::OnReady(ConnectionId sender) {
    Connection& connection = _connections[sender];
    // A repeated ready message is ignored, since the client would otherwise be sent the spawns of
    // the live objects again.
    if (connection.ready)
        return;
    connection.ready = true;
    for (NetworkIdentity* identity : _objects.Live()) {
        SpawnMessage spawn = SpawnOf(*identity);
        SendSpawn(spawn, identity->connectionToClient(), sender);
    }
}

void NetworkServer::OnAddPlayer(ConnectionId sender) {
    Connection& connection = _connections[sender];
    const char* refusal = connection.player  ? "it already has a player object"
                          : !_playerTemplate ? "the server has no player template"
                                             : nullptr;
    if (refusal != nullptr) {
        static log::LogRateLimit dropped("dropped add-player requests");
        dropped.Warning("Dropped add-player from connection {}: {}.", static_cast<std::uint32_t>(sender),
                        refusal);
        Send(sender, ErrorMessage{std::string("add-player refused: ") + refusal});
        return;
    }
    GameObject& copy = _scene.Instantiate(*_playerTemplate);
    auto& identity = *copy.GetComponent<NetworkIdentity>();
    // The identity is filled in before SetActive, so components that look at it as they become
    // active find the net id and the owner already set.
    identity._netId = _nextNetId++;
    identity._connectionToClient = sender;
    identity._templateName = _playerTemplate->name();
    copy.SetActive(true);
    _objects.Add(identity);
    connection.player = &identity;

    SpawnMessage spawn = SpawnOf(identity);
    // A sender that is not ready yet still gets its player object; its own spawn then follows from
    // OnReady, together with the other live objects.
    for (const auto& [id, other] : _connections)
        if (other.ready)
            SendSpawn(spawn, sender, id);
}

void NetworkServer::OnVoice(ConnectionId sender, const VoiceMessage& voice) {
    const NetworkIdentity* speaker = PlayerOf(sender);
    if (speaker == nullptr)
        return; // voice before a player object has nobody to be relayed as
    PooledWriter writer = WriterPool::Shared().Borrow();
    MessageCodec::EncodeVoice(speaker->netId(), voice.payload, *writer);
    // The sender is left out, so a speaker does not get its own voice back.
    SendToReady(writer->Data(), Channel::Unreliable, sender);
    if (onVoice)
        onVoice(sender, speaker->netId(), voice.payload);
}

void NetworkServer::SendVoice(std::uint32_t speakerNetId, std::span<const std::uint8_t> payload) {
    if (!_transport)
        return;
    PooledWriter writer = WriterPool::Shared().Borrow();
    MessageCodec::EncodeVoice(speakerNetId, payload, *writer);
    // None as the exception leaves nobody out, so the client that owns the speaking object
    // receives the voice too.
    SendToReady(writer->Data(), Channel::Unreliable, ConnectionId::None);
}

void NetworkServer::OnDisconnected(ConnectionId client) {
    // Erasing first keeps the destroy messages below from going to the client that has just left.
    // It also means PlayerOf answers nullptr for this connection by the time onClientDisconnected
    // runs.
    _connections.erase(client);
    for (NetworkIdentity* identity : _objects.Live()) {
        if (identity->connectionToClient() != client)
            continue;
        const std::uint32_t netId = identity->netId();
        _objects.Remove(netId);
        _scene.Destroy(identity->gameObject());
        SendDestroy(netId);
    }
    if (onClientDisconnected)
        onClientDisconnected(client);
}

SpawnMessage NetworkServer::SpawnOf(NetworkIdentity& identity) const {
    // Both ownership flags stay false here because they depend on the receiver; SendSpawn sets
    // them. One writer serves the components in turn, so it is reset before each and its bytes are
    // copied out.
    SpawnMessage spawn{identity.templateName(), identity.netId(), false, false, {}};
    PooledWriter writer = WriterPool::Shared().Borrow();
    for (NetworkBehaviour* behaviour : identity.NetworkBehaviours()) {
        writer->Reset();
        behaviour->SerializeSyncVars(*writer, true);
        spawn.componentStates.emplace_back(writer->Data().begin(), writer->Data().end());
    }
    return spawn;
}

// Callers reuse one message for several receivers, so both flags are assigned on each call: with
// owner 4, receiver 4 gets true for both and receiver 7 gets false for both.
void NetworkServer::SendSpawn(SpawnMessage& spawn, ConnectionId owner, ConnectionId to) {
    spawn.isOwner = owner == to;
    spawn.isLocalPlayer = spawn.isOwner; // every owned object here is its owner's player object
    Send(to, spawn);
}

void NetworkServer::SendDirtyState() {
    for (const std::uint32_t netId : _objects.TakeVanished())
        SendDestroy(netId);
    PooledWriter changeSet = WriterPool::Shared().Borrow();
    PooledWriter frame = WriterPool::Shared().Borrow();
    for (NetworkIdentity* identity : _objects.Live()) {
        StateChangeMessage change{identity->netId(), {}};
        const std::vector<NetworkBehaviour*> behaviours = identity->NetworkBehaviours();
        // The index counts clean components too, because the receiver finds the component by it:
        // if only the third of three is dirty, the message holds one change with index 2.
        for (std::size_t i = 0; i < behaviours.size(); ++i) {
            NetworkBehaviour& behaviour = *behaviours[i];
            if (behaviour.syncVarDirtyBits() == 0)
                continue;
            changeSet->Reset();
            changeSet->WriteMask(behaviour.syncObjectDirtyBits());
            if (behaviour.SerializeSyncVars(*changeSet, false))
                change.changes.push_back(
                    {static_cast<std::int32_t>(i), {changeSet->Data().begin(), changeSet->Data().end()}});
            // The bits are shared by all receivers and cleared after one pass, so a change is sent
            // once. A client that becomes ready later gets the value from the full state in its
            // spawn.
            behaviour.ClearAllDirtyBits();
        }
        if (change.changes.empty())
            continue;
        frame->Reset();
        MessageCodec::Encode(change, *frame);
        SendToReady(frame->Data(), Channel::Reliable);
    }
}

void NetworkServer::SendClientCall(const NetworkIdentity& target, const CallHeader& call,
                                   std::span<const std::uint8_t> arguments, Channel channel,
                                   bool includeOwner) {
    if (!isActive())
        return;
    PooledWriter writer = WriterPool::Shared().Borrow();
    MessageCodec::EncodeCall(RemoteCallKind::ClientCall, call, arguments, *writer);
    // For an unowned target the connection is None, so leaving out the owner excludes nobody.
    SendToReady(writer->Data(), channel, includeOwner ? ConnectionId::None : target.connectionToClient());
}

// The caller encodes the frame once and the same bytes go to each receiver. The transport is not
// checked here, so callers must make sure the server is listening.
void NetworkServer::SendToReady(std::span<const std::uint8_t> frame, Channel channel, ConnectionId except) {
    for (const auto& [id, connection] : _connections)
        if (connection.ready && id != except)
            _transport->Send(id, channel, frame);
}

void NetworkServer::SendDestroy(std::uint32_t netId) {
    PooledWriter writer = WriterPool::Shared().Borrow();
    MessageCodec::Encode(DestroyMessage{netId}, *writer);
    SendToReady(writer->Data(), Channel::Reliable);
}

// Readiness is not asked here, unlike in SendToReady, so an add-player refusal reaches a client
// that has not sent ready.
void NetworkServer::Send(ConnectionId to, const NetworkMessage& message) {
    PooledWriter writer = WriterPool::Shared().Borrow();
    MessageCodec::Encode(message, *writer);
    _transport->Send(to, ChannelOf(TypeOf(message)), writer->Data());
}

} // namespace orvane
