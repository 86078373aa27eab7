#pragma once

namespace orvane {

class GameObject;
class MainThreadQueue;
class MyNetManager;
class NetworkHandler;
class Scene;
class Settings;

// The remote's path over the legacy layer, added to its scene only when the setting `legacyLink` is
// on (so that the two layers do not both connect to one controller): a "LegacyNetworkManager"
// object with MyNetManager and its DiscoveryInit, reporting to `networkHandler`, and a
// "NetworkFileSync" object whose net id is `legacyFileSync.netId`, the id the controller's scene
// gives its file-sync object.
//
// Settings used: legacyLink, legacyDiscovery.key (without it the discovery logs an error each time
// it starts and the path never connects), legacyDiscovery.port, .version, .subVersion,
// legacyTransport.port, legacyFileSync.netId, link.timeout. The objects are built inactive under
// `parent` (the scene's root when null) and switched on at the end, so the discovery starts
// listening with its settings as soon as `parent` is active. Main thread only; the queue must
// outlive the scene's objects.
//
//   LegacyLinkScene::Add(scene, networkHandler, queue, Settings::Current(), &systems);
class LegacyLinkScene {
public:
    // The manager, or nullptr when legacyLink is off (nothing is added).
    static MyNetManager* Add(Scene& scene, NetworkHandler& networkHandler, MainThreadQueue& queue,
                             const Settings& settings, GameObject* parent = nullptr);
};

} // namespace orvane
