#include "link/CustomNetworkManager.h"

#include "link/NetworkHandler.h"
#include "platform/runtime/GameObject.h"

namespace orvane {

const MessageTable& CustomNetworkManager::Messages() const {
    static const auto table = MessageTable::Of<CustomNetworkManager>({{"LateStart", &CustomNetworkManager::LateStart}});
    return table;
}

void CustomNetworkManager::Awake() {
    CreationStep();
    NetworkDiscovery* discovery = networkDiscovery.get();
    if (!discovery)
        discovery = GetComponent<NetworkDiscovery>();
    if (!discovery) {
        discovery = &gameObject().AddComponent<NetworkDiscovery>();
        discovery->mainThreadQueue = mainThreadQueue;
    }
    networkDiscovery = discovery;
    discovery->onServerFound = [self = Ref<CustomNetworkManager>(this)](const ServerResponse& reply) {
        if (CustomNetworkManager* manager = self.get())
            manager->OnServerDiscovered(reply);
    };
}

void CustomNetworkManager::Start() {
    FirstFrameStep();
    Invoke("LateStart", 1.0);
}

void CustomNetworkManager::LateStart() { networkDiscovery->StartDiscovery(); }

void CustomNetworkManager::OnServerDiscovered(const ServerResponse& reply) { StartClient(reply.uri.ToString()); }

void CustomNetworkManager::OnClientConnect(ConnectionId connection) {
    ClientConnectStep(connection);
    networkDiscovery->StopDiscovery();
    networkDiscovery->SetEnabled(false);
    NetworkHandler::Instances(scene()).OnConnected();
}

void CustomNetworkManager::OnClientDisconnect(ConnectionId connection) {
    ClientDisconnectStep(connection);
    networkDiscovery->SetEnabled(true);
    networkDiscovery->StartDiscovery();
    NetworkHandler::Instances(scene()).OnDisconnected();
}

} // namespace orvane
