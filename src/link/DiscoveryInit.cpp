/*
 * Starts the legacy client from the first broadcast after each Listen, with connected as the latch
 * that Listen clears and OnReceivedBroadcast sets to ignore the broadcasts that follow.
 */
#include "link/DiscoveryInit.h"

#include "platform/legacynet/LegacyNetworkManager.h"
#include "platform/runtime/Scene.h"

namespace orvane {

void DiscoveryInit::OnEnable() {
    Listen();
}

void DiscoveryInit::ListenAgain() {
    if (!isActiveAndEnabled()) {
        SetEnabled(true); // OnEnable listens, now or once the object is switched on
        return;
    }
    // The component is already enabled, so the old listening is ended before Listen begins anew.
    StopBroadcast();
    Listen();
}

void DiscoveryInit::Listen() {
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
