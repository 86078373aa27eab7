#pragma once

#include "platform/net/ConnectionId.h"
#include "platform/net/NetworkClient.h"
#include "platform/net/NetworkServer.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/Ref.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace orvane {

class GameObject;
class MainThreadQueue;

// The scene's networking manager: owns the scene's NetworkClient and NetworkServer, gives them
// the player template, and runs the library's steps around the connection, which a subclass
// extends by overriding the hooks and calling the steps:
//
//   creation (Awake)      CreationStep: makes the client and the server
//   first frame (Start)   FirstFrameStep: registers playerTemplate with both
//   client connected      OnClientConnect → ClientConnectStep: marks the client ready and, with
//                         autoCreatePlayer, asks the server for this client's player object
//   client disconnected   OnClientDisconnect → ClientDisconnectStep: stops the client. A
//                         connection attempt that fails ends here too.
//   every frame (late)    the server sends the change sets of dirty objects
//
// StartClient is refused, with a logged warning, while the client is connecting or connected, so
// the second of two discovery replies changes nothing.
//
// The fields are scene data; the scene builder sets them while the object is inactive, since
// creation needs mainThreadQueue. Main thread only.
class NetworkManager : public Component {
public:
    Ref<GameObject> playerTemplate;
    bool autoCreatePlayer = true;
    // Where the server listens; the address a client connects to comes with StartClient.
    std::string listenAddress = "0.0.0.0";
    std::uint16_t transportPort = 7777;
    // A peer that stays silent this long is gone; a connection attempt fails after it.
    double transportTimeoutSeconds = 3.0;
    std::size_t maxConnections = 32;
    // The scene's main-thread queue (the frame loop's), through which transport events arrive.
    MainThreadQueue* mainThreadQueue = nullptr;

    void Awake() override { CreationStep(); }
    void Start() override { FirstFrameStep(); }
    void LateUpdate() override;
    void OnDestroy() override;

    virtual void OnClientConnect(ConnectionId connection) { ClientConnectStep(connection); }
    virtual void OnClientDisconnect(ConnectionId connection) { ClientDisconnectStep(connection); }

    // Connects toward `uri` (`enet://host:port`); false when refused (logged).
    bool StartClient(std::string_view uri);
    void StopClient();
    // Listens on listenAddress:port (0 picks a free port); false when it cannot (logged).
    bool StartServer(std::uint16_t port);
    bool StartServer() { return StartServer(transportPort); }
    void StopServer();

    // Both exist from creation on.
    NetworkClient& client() const { return *_client; }
    NetworkServer& server() const { return *_server; }

protected:
    void CreationStep();
    void FirstFrameStep();
    void ClientConnectStep(ConnectionId connection);
    void ClientDisconnectStep(ConnectionId connection);

private:
    EnetTransportOptions TransportOptions() const;

    std::unique_ptr<NetworkClient> _client;
    std::unique_ptr<NetworkServer> _server;
};

} // namespace orvane
