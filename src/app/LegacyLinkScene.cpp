/*
 * Builds the legacy network path as two objects: one carries the file sync under a configured net
 * id, the other the connection manager with its discovery. Settings are read here once and copied
 * into component fields, and the manager gets pointers to the discovery, the handler and the
 * queue.
 */
#include "app/LegacyLinkScene.h"

#include "link/DiscoveryInit.h"
#include "link/MyNetManager.h"
#include "link/NetworkFileSync.h"
#include "link/NetworkHandler.h"
#include "platform/device/Settings.h"
#include "platform/legacynet/LegacyNetworkIdentity.h"
#include "platform/runtime/Scene.h"

namespace orvane {

MyNetManager* LegacyLinkScene::Add(Scene& scene, NetworkHandler& networkHandler, MainThreadQueue& queue,
                                   const Settings& settings, GameObject* parent) {
    if (!settings.GetBool("legacyLink"))
        return nullptr;

    GameObject& sync = scene.CreateGameObject("NetworkFileSync", parent);
    // The identity gets its id before NetworkFileSync joins the object, so that component never
    // sits beside an unset id.
    sync.AddComponent<LegacyNetworkIdentity>().netId =
        static_cast<std::uint32_t>(settings.GetInt("legacyFileSync.netId"));
    sync.AddComponent<NetworkFileSync>();

    // Inactive while the fields are set: enabling DiscoveryInit starts listening.
    GameObject& network = scene.CreateGameObject("LegacyNetworkManager", parent);
    network.SetActive(false);
    auto& discovery = network.AddComponent<DiscoveryInit>();
    // Without a configured key the discovery keeps the broadcastKey it was constructed with.
    if (settings.Has("legacyDiscovery.key"))
        discovery.broadcastKey = static_cast<std::int32_t>(settings.GetInt("legacyDiscovery.key"));
    discovery.broadcastPort = static_cast<std::uint16_t>(settings.GetInt("legacyDiscovery.port"));
    discovery.broadcastVersion = static_cast<std::int32_t>(settings.GetInt("legacyDiscovery.version"));
    discovery.broadcastSubVersion = static_cast<std::int32_t>(settings.GetInt("legacyDiscovery.subVersion"));
    discovery.mainThreadQueue = &queue;

    auto& manager = network.AddComponent<MyNetManager>();
    manager.networkPort = static_cast<std::uint16_t>(settings.GetInt("legacyTransport.port"));
    manager.timeoutSeconds = settings.GetFloat("link.timeout");
    manager.mainThreadQueue = &queue;
    manager.broadcastReceiver = &discovery;
    manager.netHandler = &networkHandler;
    // Comes after both components have all their fields. If `parent` is still inactive, they wait
    // for it.
    network.SetActive(true);
    return &manager;
}

} // namespace orvane
