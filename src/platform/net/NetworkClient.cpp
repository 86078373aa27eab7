/*
 * Runs one scene's session with a server. Connect opens a transport whose events come back through
 * the main-thread binding to Handle, which tracks the state and passes received frames to Receive
 * for decoding and dispatch by message type. Spawn messages turn registered templates into live
 * objects in _objects, and later destructions and state changes look them up there by net id.
 * Outgoing messages are encoded into a pooled writer and are silently skipped unless the client is
 * connected. EndSession undoes a session whether the caller or the transport ended it.
 */
#include "platform/net/NetworkClient.h"

#include "platform/device/Log.h"
#include "platform/device/LogRateLimit.h"
#include "platform/net/ActivePeers.h"
#include "platform/net/CallDispatcher.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/net/NetworkReader.h"
#include "platform/net/WriterPool.h"
#include "platform/runtime/Scene.h"

#include <exception>

namespace orvane {

namespace {

const char* StateName(ClientState state) {
    switch (state) {
    case ClientState::Inactive:
        return "inactive";
    case ClientState::Connecting:
        return "connecting";
    case ClientState::Connected:
        return "connected";
    }
    // Reached only for a value outside the enumerators; the switch has no default.
    return "?";
}

} // namespace

// Routes each decoded message from the server to its handler; both kinds of call go to the
// dispatcher, which answers a command with its guard line; other messages only a server accepts
// are dropped. A server can send what is dropped as fast as it likes, so each kind of drop line is
// rate-limited (LogRateLimit).
struct ClientMessageHandler {
    NetworkClient& client;

    void operator()(const SpawnMessage& spawn) const { client.OnSpawn(spawn); }
    void operator()(const DestroyMessage& destroy) const { client.OnDestroy(destroy); }
    void operator()(const StateChangeMessage& change) const { client.OnStateChange(change); }
    void operator()(const ClientCallMessage& call) const {
        CallDispatcher::Dispatch(CallDispatcher::Side::Client, RemoteCallKind::ClientCall, call.envelope,
                                 client._objects, EnetTransport::kServerConnection);
    }
    void operator()(const CommandMessage& command) const {
        CallDispatcher::Dispatch(CallDispatcher::Side::Client, RemoteCallKind::Command, command.envelope,
                                 client._objects, EnetTransport::kServerConnection);
    }
    void operator()(const ErrorMessage& error) const { log::Warning("The server reported: {}", error.text); }
    void operator()(const VoiceMessage& voice) const {
        if (client.onVoice)
            client.onVoice(voice.speakerNetId, voice.payload);
    }
    // Overload resolution prefers the exact non-template overloads above, so this takes only the
    // message types they do not name. As a template it has a separate static limiter for each such
    // type.
    template <typename Other> void operator()(const Other& message) const {
        static log::LogRateLimit dropped("dropped messages of the wrong side");
        dropped.Warning("Dropped a message of type {} from the server: only a server accepts it.",
                        static_cast<int>(TypeOf(NetworkMessage{message})));
    }
};

NetworkClient* NetworkClient::ActiveIn(const Scene& scene) {
    return ActivePeers<NetworkClient>::Find(scene);
}

NetworkClient::NetworkClient(Scene& scene, MainThreadQueue& queue) : _scene(scene), _queue(queue) {}

// Drops the binding before the transport, as EndSession does, but runs no callback and does not
// call DestroyAll.
NetworkClient::~NetworkClient() {
    _binding.reset();
    _transport.reset();
    ActivePeers<NetworkClient>::Clear(_scene, *this);
}

bool NetworkClient::RegisterTemplate(GameObject& original) {
    if (original.GetComponent<NetworkIdentity>() == nullptr) {
        log::Error("Template '{}' cannot be registered: it has no NetworkIdentity.", original.Path());
        return false;
    }
    // Registering a second object with the same name replaces the first; spawns look templates up
    // by this key.
    _templates[original.name()] = &original;
    return true;
}

bool NetworkClient::Connect(std::string_view uri, EnetTransportOptions options) {
    if (_state != ClientState::Inactive) {
        // Every discovery reply with the right handshake asks for a start: rate-limited.
        static log::LogRateLimit refused("refused client starts");
        refused.Warning("Client start toward {} refused: the client is already {}.", uri, StateName(_state));
        return false;
    }
    NetResult<NetworkUri> parsed = NetworkUri::Parse(uri);
    if (!parsed) {
        log::Error("Client start refused: {}", parsed.Error());
        return false;
    }
    // The binding must exist before the transport, which is given its callback. If opening then
    // fails, the binding is dropped again and the state is still Inactive, so a later Connect is
    // not refused and onDisconnected does not run.
    _binding = std::make_unique<MainThreadBinding<NetworkClient>>(_queue, *this);
    NetResult<std::unique_ptr<EnetTransport>> transport =
        EnetTransport::Connect(*parsed, options, _binding->Bind(&NetworkClient::Handle));
    if (!transport) {
        _binding.reset();
        log::Error("Client start toward {} failed: {}", parsed->ToString(), transport.Error());
        return false;
    }
    _transport = std::move(transport.Value());
    _serverUri = *parsed;
    // Only the transport's Connected event moves the state on; until then the send methods do
    // nothing.
    _state = ClientState::Connecting;
    ActivePeers<NetworkClient>::Set(_scene, *this);
    return true;
}

void NetworkClient::Disconnect() {
    if (_state != ClientState::Inactive)
        EndSession();
}

// Ends the session but keeps the templates and callbacks, so the same client can connect again
// without being set up anew.
void NetworkClient::EndSession() {
    _binding.reset(); // events of this session still queued are skipped
    _transport.reset();
    _state = ClientState::Inactive;
    _serverUri.reset();
    _ready = false;
    ActivePeers<NetworkClient>::Clear(_scene, *this);
    _objects.DestroyAll(_scene);
}

void NetworkClient::Handle(TransportEvent event) {
    switch (event.kind) {
    case TransportEventKind::Connected:
        _state = ClientState::Connected;
        if (onConnected)
            onConnected(event.connection);
        break;
    case TransportEventKind::Disconnected:
        // The session is torn down before the callback, so onDisconnected sees an inactive client.
        // The event was taken by value, so its connection id outlives the transport.
        EndSession();
        if (onDisconnected)
            onDisconnected(event.connection);
        break;
    case TransportEventKind::Received:
        Receive(event.data);
        break;
    }
}

void NetworkClient::Receive(std::span<const std::uint8_t> frame) {
    NetResult<NetworkMessage, NetworkReadError> message = MessageCodec::Decode(frame);
    if (!message) {
        static log::LogRateLimit dropped("dropped malformed messages");
        dropped.Warning("Dropped a malformed message from the server: {}", message.Error().what());
        return;
    }
    std::visit(ClientMessageHandler{*this}, message.Value());
}

// The channel follows from the message type, whereas SendCommand lets its caller choose.
void NetworkClient::Send(const NetworkMessage& message) {
    if (!isConnected())
        return;
    PooledWriter writer = WriterPool::Shared().Borrow();
    MessageCodec::Encode(message, *writer);
    _transport->Send(EnetTransport::kServerConnection, ChannelOf(TypeOf(message)), writer->Data());
}

void NetworkClient::Ready() {
    // Called too early, this leaves the client not ready and sends nothing; the request is not
    // kept for later, so call it from onConnected or after.
    _ready = isConnected();
    Send(ReadyMessage{});
}

void NetworkClient::AddPlayer() {
    Send(AddPlayerMessage{});
}

void NetworkClient::SendCommand(const CallHeader& call, std::span<const std::uint8_t> arguments,
                                Channel channel) {
    if (!isConnected())
        return;
    PooledWriter writer = WriterPool::Shared().Borrow();
    MessageCodec::EncodeCall(RemoteCallKind::Command, call, arguments, *writer);
    _transport->Send(EnetTransport::kServerConnection, channel, writer->Data());
}

void NetworkClient::SendVoice(std::span<const std::uint8_t> payload) {
    if (!isConnected())
        return;
    PooledWriter writer = WriterPool::Shared().Borrow();
    // Until the player object has spawned the speaker id is 0, which no spawned object has, since
    // OnSpawn refuses it.
    MessageCodec::EncodeVoice(localPlayer() ? localPlayer()->netId() : 0, payload, *writer);
    _transport->Send(EnetTransport::kServerConnection, Channel::Unreliable, writer->Data());
}

// Checks what it can before copying the template, then fills the copy and publishes it last. From
// Instantiate on, each refusal must also destroy the copy, or a half-built object would stay in
// the scene.
void NetworkClient::OnSpawn(const SpawnMessage& spawn) {
    static log::LogRateLimit dropped("dropped spawns");
    const auto refuse = [&](std::string_view why) {
        dropped.Warning("Dropped the spawn of object {} from template '{}': {}.", spawn.netId,
                        spawn.templateName, why);
    };
    // Accepting an id already in use would leave two objects answering to one net id.
    if (spawn.netId == 0 || _objects.Find(spawn.netId) != nullptr)
        return refuse(spawn.netId == 0 ? "net id 0 is never given out" : "an object with that id exists");
    const auto found = _templates.find(spawn.templateName);
    if (found == _templates.end() || !found->second)
        return refuse("no such template is registered");

    GameObject& copy = _scene.Instantiate(*found->second);
    // The dereference relies on RegisterTemplate having refused objects without a NetworkIdentity.
    auto& identity = *copy.GetComponent<NetworkIdentity>();
    // Set before the state is read, so a component's DeserializeSyncVars can already see the id
    // and ownership.
    identity._netId = spawn.netId;
    identity._isOwned = spawn.isOwner;
    identity._isLocalPlayer = spawn.isLocalPlayer;
    identity._templateName = spawn.templateName;
    const std::vector<NetworkBehaviour*> behaviours = identity.NetworkBehaviours();
    // States are matched to components by position alone, so with 3 components and 2 states there
    // is no telling which one is absent.
    if (behaviours.size() != spawn.componentStates.size()) {
        _scene.Destroy(copy);
        return refuse("its component count does not match the template's");
    }
    try {
        for (std::size_t i = 0; i < behaviours.size(); ++i) {
            NetworkReader reader(spawn.componentStates[i]);
            behaviours[i]->DeserializeSyncVars(reader, true);
            // Reading state may go through setters that mark bits; clearing them keeps received
            // values from looking like local changes.
            behaviours[i]->ClearAllDirtyBits();
        }
    } catch (const std::exception& error) {
        _scene.Destroy(copy);
        return refuse(error.what());
    }
    // Registered only once every component has read its state, so other messages cannot reach a
    // partly filled object.
    _objects.Add(identity);
    if (spawn.isLocalPlayer)
        _localPlayer = &identity;
    // Activation comes last, so components that start with it find their state, and the local
    // player, already in place.
    copy.SetActive(true);
}

void NetworkClient::OnDestroy(const DestroyMessage& destroy) {
    static log::LogRateLimit dropped("dropped destructions");
    // Remove takes the id out of the table first, so a repeated destruction ends in the warning
    // and the id can be spawned again.
    if (NetworkIdentity* identity = _objects.Remove(destroy.netId))
        _scene.Destroy(identity->gameObject());
    else
        dropped.Warning("Dropped the destruction of object {}: no such object.", destroy.netId);
}

void NetworkClient::OnStateChange(const StateChangeMessage& change) {
    static log::LogRateLimit dropped("dropped state changes");
    NetworkIdentity* identity = _objects.Find(change.netId);
    if (identity == nullptr) {
        dropped.Warning("Dropped a state change of object {}: no such object.", change.netId);
        return;
    }
    // Each component stands alone: a bad index or a failed read skips that one and the loop goes
    // on. Unlike a failed spawn, the object is kept.
    for (const ComponentChange& component : change.changes) {
        NetworkBehaviour* behaviour = identity->NetworkBehaviourAt(component.componentIndex);
        if (behaviour == nullptr) {
            dropped.Warning("Dropped a state change of object {} component {}: no such component.",
                            change.netId, component.componentIndex);
            continue;
        }
        try {
            NetworkReader reader(component.changeSet);
            // The read must stay although its result is unused: it moves the reader past the
            // leading mask, which DeserializeSyncVars would otherwise take for its own variable
            // mask.
            reader.ReadMask(); // changed collections: there are none
            behaviour->DeserializeSyncVars(reader, false);
            behaviour->ClearAllDirtyBits();
        } catch (const std::exception& error) {
            dropped.Warning("Dropped a state change of object {} component {}: {}.", change.netId,
                            component.componentIndex, error.what());
        }
    }
}

} // namespace orvane
