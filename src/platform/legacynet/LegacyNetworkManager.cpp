/*
 * Runs a client link and a server over separate transports, each paired with a binding that brings
 * its events to this component. A non-null transport marks a side as active, and the client also
 * tracks whether its link is up. Incoming packets from both sides meet in Receive, which decodes
 * them, compares script tables on a client and hands calls to the dispatcher. Outgoing messages
 * arrive already encoded; the send methods check state and channel, then pass the bytes to the
 * transport. Either side can be started and stopped without the other.
 */
#include "platform/legacynet/LegacyNetworkManager.h"

#include "platform/address/NetworkUri.h"
#include "platform/device/Log.h"
#include "platform/device/LogRateLimit.h"
#include "platform/legacynet/LegacyCallDispatcher.h"
#include "platform/legacynet/LegacyNetworkIdentity.h"
#include "platform/legacynet/LegacyScriptTable.h"
#include "platform/legacynet/LegacyWriter.h"
#include "platform/runtime/Scene.h"

#include <algorithm>
#include <fmt/format.h>

namespace orvane {

namespace {

// The legacy layer's channel numbers map onto the transport's two channels.
std::optional<Channel> TransportChannel(std::uint8_t channel) {
    // Any number other than 0 or 1 gives no channel, which the send methods turn into a logged
    // refusal.
    switch (channel) {
    case 0:
        return Channel::Reliable;
    case 1:
        return Channel::Unreliable;
    default:
        return std::nullopt;
    }
}

} // namespace

EnetTransportOptions LegacyNetworkManager::TransportOptions() const {
    EnetTransportOptions options;
    // Multiplying before the cast keeps fractions of a second: 2.5 becomes 2500 ms, while anything
    // below a millisecond is cut off.
    options.timeout = std::chrono::milliseconds(static_cast<std::int64_t>(timeoutSeconds * 1000));
    options.maxConnections = maxConnections;
    return options;
}

bool LegacyNetworkManager::StartClient() {
    // The transport exists from the start of the attempt, so this also refuses a second start
    // while the first is still connecting.
    if (isClientActive()) {
        log::Warning("Legacy client not started: a client is already connecting or connected to {}.",
                     _clientAddress);
        return false;
    }
    if (mainThreadQueue == nullptr) {
        log::Error("Legacy client not started: the manager has no main-thread queue.");
        return false;
    }
    const std::string address = fmt::format("{}:{}", networkAddress, networkPort);
    NetResult<NetworkUri> uri = NetworkUri::Parse(fmt::format("{}://{}", NetworkUri::kEnetScheme, address));
    if (!uri) {
        log::Error("Legacy client not started: '{}' is not a server address: {}", address, uri.Error());
        return false;
    }
    // The transport needs the bound handler when it is created. Both are held in locals until the
    // connection attempt has begun, so a failure leaves no half-started client behind.
    auto binding = std::make_unique<MainThreadBinding<LegacyNetworkManager>>(*mainThreadQueue, *this);
    NetResult<std::unique_ptr<EnetTransport>> transport = EnetTransport::Connect(
        *uri, TransportOptions(), binding->Bind(&LegacyNetworkManager::HandleClientEvent));
    if (!transport) {
        log::Error("Legacy client not started: {}", transport.Error());
        return false;
    }
    _clientBinding = std::move(binding);
    _clientTransport = std::move(transport.Value());
    _clientAddress = address;
    // Stays false until the Connected event arrives; SendCommand refuses until then.
    _clientConnected = false;
    log::Debug("Legacy client connecting to {}", address);
    return true;
}

void LegacyNetworkManager::StopClient() {
    // The binding goes first, so no event of the old link reaches the scene.
    _clientBinding.reset();
    _clientTransport.reset();
    // Cleared together with the transport, because SendCommand relies on a connected client having
    // one.
    _clientConnected = false;
}

bool LegacyNetworkManager::StartServer() {
    // A running server counts as success here, unlike a running client in StartClient. It keeps
    // its port, even if networkPort has changed since.
    if (isServerActive())
        return true;
    if (mainThreadQueue == nullptr) {
        log::Error("Legacy server not started: the manager has no main-thread queue.");
        return false;
    }
    auto binding = std::make_unique<MainThreadBinding<LegacyNetworkManager>>(*mainThreadQueue, *this);
    NetResult<std::unique_ptr<EnetTransport>> transport =
        EnetTransport::Listen(Ipv4Endpoint{0, networkPort}, TransportOptions(),
                              binding->Bind(&LegacyNetworkManager::HandleServerEvent));
    if (!transport) {
        log::Error("Legacy server not started: {}", transport.Error());
        return false;
    }
    _serverBinding = std::move(binding);
    _serverTransport = std::move(transport.Value());
    // Logs the transport's port instead of networkPort, which may be 0 to ask for a free one.
    log::Debug("Legacy server listening on port {}", _serverTransport->LocalPort());
    return true;
}

void LegacyNetworkManager::StopServer() {
    _serverBinding.reset();
    _serverTransport.reset();
    // With the binding gone, no Disconnected event will remove these entries, so they are cleared
    // here. Otherwise a restarted server would send client calls to connections of the old one.
    _serverConnections.clear();
}

// Both bindings refer to this component, so both sides are shut down with it. Stopping a side that
// never started does nothing.
void LegacyNetworkManager::OnDestroy() {
    StopClient();
    StopServer();
}

void LegacyNetworkManager::OnClientConnect(const LegacyConnection& connection) {
    log::Debug("Legacy client connected to {}", connection.address);
}

void LegacyNetworkManager::OnClientDisconnect(const LegacyConnection& connection) {
    log::Debug("Legacy client disconnected from {}", connection.address);
}

LegacyConnection LegacyNetworkManager::ClientConnection() const {
    return LegacyConnection{EnetTransport::kServerConnection, _clientAddress};
}

void LegacyNetworkManager::HandleClientEvent(TransportEvent event) {
    switch (event.kind) {
    case TransportEventKind::Connected:
        _clientConnected = true;
        OnClientConnect(ClientConnection());
        break;
    case TransportEventKind::Disconnected: {
        // Taken before the client stops, so the hook gets the address of the link that ended even
        // if an override changes it by starting a new client. Stopping before the hook is what
        // lets that StartClient succeed.
        const LegacyConnection connection = ClientConnection();
        StopClient();
        OnClientDisconnect(connection);
        break;
    }
    case TransportEventKind::Received:
        Receive(event.data, event.connection, LegacyMessageType::ClientCall);
        break;
    }
}

void LegacyNetworkManager::HandleServerEvent(TransportEvent event) {
    const LegacyConnection connection{event.connection, {}};
    switch (event.kind) {
    case TransportEventKind::Connected: {
        // The connection is listed and sent the script table before the hook runs, so client calls
        // made from OnServerConnect already include the new client.
        _serverConnections.push_back(event.connection);
        LegacyWriter writer;
        LegacyMessageCodec::Encode(LegacyScriptTable::Shared().Entries(), writer);
        _serverTransport->Send(event.connection, Channel::Reliable, writer.Data());
        OnServerConnect(connection);
        break;
    }
    case TransportEventKind::Disconnected:
        // Removed before the hook, so a client call sent from OnServerDisconnect is not addressed
        // to the client that left.
        std::erase(_serverConnections, event.connection);
        OnServerDisconnect(connection);
        break;
    case TransportEventKind::Received:
        Receive(event.data, event.connection, LegacyMessageType::Command);
        break;
    }
}

// Shared by both sides; acceptedCalls names the kind of call this side takes and so also tells
// which side is receiving.
void LegacyNetworkManager::Receive(std::span<const std::uint8_t> packet, ConnectionId sender,
                                   LegacyMessageType acceptedCalls) {
    const char* side = acceptedCalls == LegacyMessageType::Command ? "server" : "client";
    NetResult<std::vector<LegacyFrame>> frames = LegacyMessageCodec::Decode(packet);
    // A peer can send what is dropped as fast as it likes: these lines are rate-limited.
    static log::LogRateLimit droppedPackets("dropped legacy packets");
    if (!frames) {
        droppedPackets.Warning("Legacy {} dropped a packet of {} bytes from connection {}: {}", side,
                               packet.size(), static_cast<std::uint32_t>(sender), frames.Error());
        return;
    }
    // Messages are handled in packet order, and a packet may mix script tables with calls.
    for (const LegacyFrame& frame : *frames) {
        if (const auto* scripts = std::get_if<std::vector<LegacyScript>>(&frame)) {
            if (acceptedCalls != LegacyMessageType::ClientCall)
                continue; // a server keeps its own table
            for (const std::string& difference : LegacyScriptTable::Shared().Differences(*scripts))
                log::Warning("Legacy script table differs from the server's: {}", difference);
            continue;
        }
        // If the first of three calls makes its receiver stop this side, the check below ends the
        // loop and the other two are not delivered.
        LegacyCallDispatcher::Dispatch(scene(), std::get<LegacyMessage>(frame), acceptedCalls, *this, sender);
        // A receiver may have stopped this side (say, by ending the scene's link).
        if ((acceptedCalls == LegacyMessageType::Command ? _serverTransport : _clientTransport) == nullptr)
            return;
    }
}

void LegacyNetworkManager::SendCommand(const LegacyNetworkIdentity& identity, std::string_view callName,
                                       std::uint8_t channel, std::span<const std::uint8_t> message) {
    if (!isClientConnected()) {
        log::Warning("Legacy command {} not sent: the client is not connected.", callName);
        return;
    }
    // Either flag is enough. This tests only the client's own scene data; the server makes its own
    // check against the object's clientAuthority, so a command sent from here can still be refused
    // there.
    if (!identity.isLocalPlayer && !identity.hasAuthority) {
        log::Warning(
            "Legacy command {} not sent: object {} is neither the local player nor under this client's "
            "authority.",
            callName, identity.netId);
        return;
    }
    const std::optional<Channel> transportChannel = TransportChannel(channel);
    if (!transportChannel) {
        log::Warning("Legacy command {} not sent: there is no channel {}.", callName, channel);
        return;
    }
    _clientTransport->Send(EnetTransport::kServerConnection, *transportChannel, message);
}

void LegacyNetworkManager::SendClientCall(std::string_view callName, std::uint8_t channel,
                                          std::span<const std::uint8_t> message) {
    if (!isServerActive()) {
        log::Warning("Legacy client call {} not sent: no server is active.", callName);
        return;
    }
    // Resolved once ahead of the loop, so a bad channel number logs one warning instead of one for
    // each connection, and no client receives the message.
    const std::optional<Channel> transportChannel = TransportChannel(channel);
    if (!transportChannel) {
        log::Warning("Legacy client call {} not sent: there is no channel {}.", callName, channel);
        return;
    }
    // With no clients connected the loop sends nothing and logs nothing; that is not treated as a
    // refusal.
    for (const ConnectionId connection : _serverConnections)
        _serverTransport->Send(connection, *transportChannel, message);
}

} // namespace orvane
