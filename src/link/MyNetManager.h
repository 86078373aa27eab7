#pragma once

#include "link/DiscoveryInit.h"
#include "platform/legacynet/LegacyNetworkManager.h"

namespace orvane {

class NetworkHandler;

// The legacy layer's connection manager on the remote: stops listening while connected, listens
// afresh after every loss and every failed attempt, and reports both to the status component when
// it has one.
class MyNetManager final : public LegacyNetworkManager {
public:
    Ref<DiscoveryInit> broadcastReceiver;
    Ref<NetworkHandler> netHandler;

    void OnClientConnect(const LegacyConnection& connection) override;
    void OnClientDisconnect(const LegacyConnection& connection) override;

    void VisitReferences(ReferenceVisitor& visit) override {
        visit(broadcastReceiver);
        visit(netHandler);
    }
};

} // namespace orvane
