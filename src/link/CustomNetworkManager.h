#pragma once

#include "platform/net/NetworkDiscovery.h"
#include "platform/net/NetworkManager.h"

namespace orvane {

// The remote's connection manager: finds the controller by LAN discovery (from 1 s after its
// first frame), starts the client toward the first reply, stops discovery while connected, and
// restarts it after every loss, reporting each change to the status component. The second of two
// replies changes nothing: the library refuses a second client start. Main thread only.
class CustomNetworkManager final : public NetworkManager {
public:
    // Set in the scene, else the discovery on this object, else a new one added to it.
    Ref<NetworkDiscovery> networkDiscovery;

    void Awake() override;
    void Start() override;
    void LateStart();
    void OnServerDiscovered(const ServerResponse& reply);
    void OnClientConnect(ConnectionId connection) override;
    void OnClientDisconnect(ConnectionId connection) override;

    const MessageTable& Messages() const override;
    void VisitReferences(ReferenceVisitor& visit) override { visit(networkDiscovery); }
};

} // namespace orvane
