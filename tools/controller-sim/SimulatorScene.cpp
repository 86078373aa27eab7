/*
 * Builds the simulator's objects from settings and scenario, then starts and stops them as one
 * unit. The constructor wires the networking object first and the controller second, because the
 * controller hooks into the manager's server as it wakes. Nothing listens until Start, which
 * brings up the server and then advertises its address through discovery. Stop undoes this in the
 * opposite order.
 */
#include "SimulatorScene.h"

#include "PlayerTemplate.h"
#include "Scenario.h"
#include "SimulatedController.h"
#include "platform/device/Log.h"
#include "platform/device/Settings.h"
#include "platform/net/NetworkDiscovery.h"
#include "platform/net/NetworkManager.h"
#include "platform/runtime/Scene.h"

#include <fmt/format.h>
#include <random>

namespace orvane {

SimulatorScene::SimulatorScene(Scene& scene, MainThreadQueue& queue, const Settings& settings,
                               const Scenario& scenario, std::string listenAddress, EventLog* eventLog)
    : _listenAddress(std::move(listenAddress)) {
    GameObject& player = PlayerTemplate::Create(scene);

    // Fields are set while the objects are inactive: creation (Awake) needs them.
    GameObject& network = scene.CreateGameObject("NetworkManager");
    network.SetActive(false);
    _manager = &network.AddComponent<NetworkManager>();
    _manager->playerTemplate = &player;
    _manager->listenAddress = _listenAddress;
    _manager->transportPort = static_cast<std::uint16_t>(settings.GetInt("transport.port"));
    _manager->transportTimeoutSeconds = settings.GetFloat("link.timeout");
    _manager->mainThreadQueue = &queue;
    // A training room can have more remotes than the networking manager's default of 32.
    _manager->maxConnections = 1024;
    _discovery = &network.AddComponent<NetworkDiscovery>();
    // Without the setting the handshake stays unassigned, and Start later fails instead of
    // advertising.
    if (settings.Has("discovery.handshake"))
        _discovery->handshake = settings.GetInt("discovery.handshake");
    _discovery->port = static_cast<std::uint16_t>(settings.GetInt("discovery.port"));
    _discovery->interval = settings.GetFloat("discovery.interval");
    _discovery->mainThreadQueue = &queue;
    network.SetActive(true);

    GameObject& controller = scene.CreateGameObject("Controller");
    controller.SetActive(false);
    _controller = &controller.AddComponent<SimulatedController>();
    _controller->manager = _manager;
    // The scenario's lists are copied, so the scenario need not outlive the constructor. The event
    // log is only pointed to and must outlive the controller's use of it.
    _controller->patients = scenario.patients;
    _controller->responses = scenario.responses;
    _controller->headsets = scenario.headsets;
    _controller->events = scenario.events;
    _controller->eventLog = eventLog;
    controller.SetActive(true);
}

bool SimulatorScene::Start() {
    if (!_manager->StartServer())
        return false;
    // The port is read from the running server, so StartServer has to come first.
    const std::string address = fmt::format("enet://{}:{}", _listenAddress, _manager->server().port());
    NetResult<NetworkUri> uri = NetworkUri::Parse(address);
    if (!uri) {
        log::Error("controller-sim: cannot advertise {}: {}", address, uri.Error());
        return false;
    }
    // A new id per run, so that a remote can tell a restarted simulator from the one it knew.
    std::random_device random;
    // Joins two 32-bit draws, the first in the high half: 1 and 2 give 0x100000002. Widening
    // before the shift matters, as a 32-bit value cannot be shifted by 32. The id may be negative.
    const auto serverId = static_cast<std::int64_t>(std::uint64_t{random()} << 32 | random());
    return _discovery->AdvertiseServer(uri.Value(), serverId);
}

void SimulatorScene::Stop() {
    // Discovery ends first, so no remote is pointed to a server that is closing.
    _discovery->StopDiscovery();
    _controller->DropClients(SimulatedController::Relisten::No);
}

} // namespace orvane
