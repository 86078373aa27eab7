/*
 * Drives one client and one server from a component's lifecycle: creation builds both, the first
 * frame hands them the player template, each late update lets a listening server send its changes,
 * and destruction stops the two. Connection events from the client come back through the virtual
 * hooks, so a subclass can wrap the steps. Both starts share the transport options built from the
 * scene fields.
 */
#include "platform/net/NetworkManager.h"

#include "platform/device/Log.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Scene.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <optional>

namespace orvane {

void NetworkManager::CreationStep() {
    assert(mainThreadQueue != nullptr && "set mainThreadQueue before the manager is created");
    _client = std::make_unique<NetworkClient>(scene(), *mainThreadQueue);
    _server = std::make_unique<NetworkServer>(scene(), *mainThreadQueue);
    _client->onConnected = [this](ConnectionId connection) { OnClientConnect(connection); };
    _client->onDisconnected = [this](ConnectionId connection) { OnClientDisconnect(connection); };
}

void NetworkManager::FirstFrameStep() {
    // Without a template nothing is registered and the server refuses add-player requests. That
    // counts as an error only when autoCreatePlayer would send one.
    if (!playerTemplate) {
        if (autoCreatePlayer)
            log::Error("NetworkManager on '{}' has no player template: no player object can be made.",
                       gameObject().Path());
        return;
    }
    _client->RegisterTemplate(*playerTemplate);
    _server->SetPlayerTemplate(playerTemplate.get());
}

void NetworkManager::ClientConnectStep(ConnectionId) {
    _client->Ready();
    if (autoCreatePlayer)
        _client->AddPlayer();
}

void NetworkManager::ClientDisconnectStep(ConnectionId) {
    StopClient();
}

void NetworkManager::LateUpdate() {
    // SendDirtyState uses the transport without checking for it, so it may run only while the
    // server listens.
    if (_server->isActive())
        _server->SendDirtyState();
}

void NetworkManager::OnDestroy() {
    StopClient();
    StopServer();
}

EnetTransportOptions NetworkManager::TransportOptions() const {
    EnetTransportOptions options;
    // The cast drops fractions and the floor keeps the timeout positive: 3.0 gives 3000 ms, while
    // 0.0004, 0 or a negative value gives 1 ms.
    options.timeout = std::chrono::milliseconds(
        std::max<long long>(1, static_cast<long long>(transportTimeoutSeconds * 1000.0)));
    options.maxConnections = maxConnections;
    return options;
}

bool NetworkManager::StartClient(std::string_view uri) {
    return _client->Connect(uri, TransportOptions());
}

void NetworkManager::StopClient() {
    _client->Disconnect();
}

bool NetworkManager::StartServer(std::uint16_t port) {
    const std::optional<Ipv4Endpoint> local = Ipv4Endpoint::Parse(listenAddress, port);
    if (!local) {
        log::Error("Server start refused: '{}' is not an IPv4 address.", listenAddress);
        return false;
    }
    NetResult<std::uint16_t> listening = _server->Listen(*local, TransportOptions());
    if (!listening) {
        log::Error("Server start on {} failed: {}", local->ToString(), listening.Error());
        return false;
    }
    log::Debug("Server listening on port {}.", listening.Value());
    return true;
}

void NetworkManager::StopServer() {
    _server->Stop();
}

} // namespace orvane
