#pragma once

#include "platform/legacynet/LegacyConnection.h"
#include "platform/legacynet/LegacyMessageCodec.h"
#include "platform/net/EnetTransport.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/MainThreadBinding.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

class LegacyNetworkIdentity;
class MainThreadQueue;

// The scene's manager of the legacy layer: a client toward networkAddress:networkPort and a server
// on networkPort, both over ENet on the layer's own port (docs/protocol.md, "Legacy layer").
// Received calls go to the receivers registered in LegacyRemoteCalls, addressed by the objects'
// LegacyNetworkIdentity; transport events reach the scene through mainThreadQueue.
//
// Hooks, virtual for subclasses; an override calls the base version first, as the layer's own
// step (both base steps only log):
//   OnClientConnect(conn)     the client's link is up
//   OnClientDisconnect(conn)  the link is gone, or the attempt failed; the client is already
//                             stopped, so StartClient works again from here
//   OnServerConnect(conn)     a client joined (it has been sent the script table)
//   OnServerDisconnect(conn)  a client left
// StopClient and StopServer end a link on purpose and raise no hook.
//
// StartClient is refused (logged) while the client is connecting or connected. A client that
// receives the server's script table warns about every difference to its own. The fields are
// scene data. Main thread only.
//
//   manager.networkAddress = fromAddress;
//   manager.StartClient();
class LegacyNetworkManager : public Component {
public:
    std::string networkAddress = "127.0.0.1";
    // The server's port; 0 lets StartServer pick a free one (serverPort tells which).
    std::uint16_t networkPort = 7778;
    double timeoutSeconds = 3.0;
    std::size_t maxConnections = 32;
    MainThreadQueue* mainThreadQueue = nullptr;

    // False (logged) when refused: already active, no queue, an address that is not a host name
    // or IPv4 address, or no transport.
    bool StartClient();
    void StopClient();
    bool StartServer();
    void StopServer();

    // Between StartClient and the end of the link (connecting or connected).
    bool isClientActive() const { return _clientTransport != nullptr; }
    bool isClientConnected() const { return _clientConnected; }
    bool isServerActive() const { return _serverTransport != nullptr; }
    std::uint16_t serverPort() const { return _serverTransport ? _serverTransport->LocalPort() : 0; }
    std::size_t serverConnectionCount() const { return _serverConnections.size(); }

    virtual void OnClientConnect(const LegacyConnection& connection);
    virtual void OnClientDisconnect(const LegacyConnection& connection);
    virtual void OnServerConnect(const LegacyConnection&) {}
    virtual void OnServerDisconnect(const LegacyConnection&) {}

    // Sends a finished command message for `identity`'s object; refused (logged) unless the client
    // is connected and has authority over the object.
    void SendCommand(const LegacyNetworkIdentity& identity, std::string_view callName, std::uint8_t channel,
                     std::span<const std::uint8_t> message);
    // Sends a finished client-call message to every connected client; refused (logged) without an
    // active server.
    void SendClientCall(std::string_view callName, std::uint8_t channel,
                        std::span<const std::uint8_t> message);

    void OnDestroy() override;

private:
    void HandleClientEvent(TransportEvent event);
    void HandleServerEvent(TransportEvent event);
    void Receive(std::span<const std::uint8_t> packet, ConnectionId sender, LegacyMessageType acceptedCalls);
    LegacyConnection ClientConnection() const;
    EnetTransportOptions TransportOptions() const;

    std::unique_ptr<MainThreadBinding<LegacyNetworkManager>> _clientBinding;
    std::unique_ptr<EnetTransport> _clientTransport;
    std::string _clientAddress;
    bool _clientConnected = false;

    std::unique_ptr<MainThreadBinding<LegacyNetworkManager>> _serverBinding;
    std::unique_ptr<EnetTransport> _serverTransport;
    std::vector<ConnectionId> _serverConnections;
};

} // namespace orvane
