#include "link/DiscoveryInit.h"

#include "platform/legacynet/LegacyNetworkManager.h"
#include "platform/runtime/Scene.h"

namespace orvane {

void DiscoveryInit::OnEnable() {
    Initialize();
    connected = false;
    StartAsClient();
}

void DiscoveryInit::OnReceivedBroadcast(const std::string& fromAddress, const std::string&) {
    if (connected)
        return;
    connected = true;
    LegacyNetworkManager* manager = scene().FindObjectOfType<LegacyNetworkManager>();
    if (!manager)
        throw NullReferenceError("no legacy network manager in the scene");
    manager->networkAddress = fromAddress;
    manager->StartClient();
}

} // namespace orvane
