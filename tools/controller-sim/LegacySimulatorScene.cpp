/*
 * Builds the scene objects of the simulator's legacy mode and starts and stops them together. The
 * constructor copies the settings and the scenario's events into the components, and activating
 * the network object as its last step lets them wake up fully configured. Start and Stop then act
 * on the server and the discovery through the pointers kept here.
 */
#include "LegacySimulatorScene.h"

#include "LegacySimulatedController.h"
#include "Scenario.h"
#include "link/NetworkFileSync.h"
#include "platform/device/Settings.h"
#include "platform/legacynet/LegacyDiscovery.h"
#include "platform/legacynet/LegacyNetworkIdentity.h"
#include "platform/runtime/Scene.h"

namespace orvane {

LegacySimulatorScene::LegacySimulatorScene(Scene& scene, MainThreadQueue& queue, const Settings& settings,
                                           const Scenario& scenario, EventLog* eventLog) {
    GameObject& sync = scene.CreateGameObject("NetworkFileSync");
    sync.AddComponent<LegacyNetworkIdentity>().netId =
        static_cast<std::uint32_t>(settings.GetInt("legacyFileSync.netId"));
    _fileSync = &sync.AddComponent<NetworkFileSync>();

    // Fields are set while the object is inactive: creation (Awake) needs them.
    GameObject& network = scene.CreateGameObject("LegacyNetworkManager");
    network.SetActive(false);
    _controller = &network.AddComponent<LegacySimulatedController>();
    _controller->networkPort = static_cast<std::uint16_t>(settings.GetInt("legacyTransport.port"));
    _controller->timeoutSeconds = settings.GetFloat("link.timeout");
    _controller->mainThreadQueue = &queue;
    _controller->fileSync = _fileSync;
    // Copied, so the scenario itself is not needed afterwards; the event log below is kept as a
    // pointer and must stay alive while the controller uses it.
    _controller->events = scenario.events;
    _controller->eventLog = eventLog;

    _discovery = &network.AddComponent<LegacyDiscovery>();
    // Without this setting, broadcastKey keeps the component's own default.
    if (settings.Has("legacyDiscovery.key"))
        _discovery->broadcastKey = static_cast<std::int32_t>(settings.GetInt("legacyDiscovery.key"));
    _discovery->broadcastPort = static_cast<std::uint16_t>(settings.GetInt("legacyDiscovery.port"));
    _discovery->broadcastVersion = static_cast<std::int32_t>(settings.GetInt("legacyDiscovery.version"));
    _discovery->broadcastSubVersion =
        static_cast<std::int32_t>(settings.GetInt("legacyDiscovery.subVersion"));
    _discovery->broadcastAddress = settings.GetString("legacyDiscovery.broadcastAddress");
    _discovery->broadcastInterval = settings.GetFloat("legacyDiscovery.interval");
    _discovery->mainThreadQueue = &queue;
    network.SetActive(true);
}

bool LegacySimulatorScene::Start() {
    // The server listens before the discovery announces it; the first step that fails skips the
    // rest.
    return _controller->StartServer() && _discovery->Initialize() && _discovery->StartAsServer();
}

void LegacySimulatorScene::Stop() {
    // Broadcasting ends first, so that no remote is invited to a server that is closing.
    _discovery->StopBroadcast();
    _controller->DropClients(LegacySimulatedController::Relisten::No);
}

} // namespace orvane
