/*
 * Passes the legacy link between client and discovery: a connection silences DiscoveryInit, a loss
 * stops the client and sets it listening again, and the handler is told last in both cases.
 */
#include "link/MyNetManager.h"

#include "link/NetworkHandler.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Scene.h"

namespace orvane {

void MyNetManager::OnClientConnect(const LegacyConnection& connection) {
    LegacyNetworkManager::OnClientConnect(connection);
    DiscoveryInit* discovery = scene().FindObjectOfType<DiscoveryInit>();
    if (!discovery)
        throw NullReferenceError("no DiscoveryInit in the scene");
    discovery->StopBroadcast();
    // Disabled as well as stopped, so ListenAgain later finds it off and listens by enabling it.
    discovery->SetEnabled(false);
    if (NetworkHandler* handler = netHandler.get())
        handler->OnConnected();
}

void MyNetManager::OnClientDisconnect(const LegacyConnection& connection) {
    LegacyNetworkManager::OnClientDisconnect(connection);
    // Stopped before listening resumes, because the next broadcast starts the client again.
    StopClient();
    DiscoveryInit* discovery = broadcastReceiver->gameObject().GetComponent<DiscoveryInit>();
    if (!discovery)
        throw NullReferenceError("no DiscoveryInit on the broadcast receiver's object");
    discovery->ListenAgain();
    if (NetworkHandler* handler = netHandler.get())
        handler->OnDisconnected();
}

} // namespace orvane
