#pragma once

namespace orvane {

class EventLog;
class LegacyDiscovery;
class LegacySimulatedController;
class MainThreadQueue;
class NetworkFileSync;
class Scene;
class Settings;
struct Scenario;

// The controller simulator's scene in legacy mode: a "LegacyNetworkManager" object with the legacy
// layer's server (LegacySimulatedController) and its broadcast discovery, and a "NetworkFileSync"
// object carrying the file-sync calls under the net id `legacyFileSync.netId`, the id the remote's
// scene gives its own file-sync object. Settings used: legacyDiscovery.key (required),
// legacyDiscovery.port, .version, .subVersion, .broadcastAddress, .interval, legacyTransport.port,
// legacyFileSync.netId, link.timeout.
//
// Start listens on legacyTransport.port (every interface: the layer has no listen address) and
// broadcasts at once and then every legacyDiscovery.interval seconds. Main thread only; the queue
// must outlive the scene's objects.
//
//   LegacySimulatorScene sim(scene, queue, settings, scenario, eventLog.get());
//   if (!sim.Start()) return 1;
class LegacySimulatorScene {
public:
    LegacySimulatorScene(Scene& scene, MainThreadQueue& queue, const Settings& settings,
                         const Scenario& scenario, EventLog* eventLog);

    // False (logged) when the server cannot listen or the discovery cannot broadcast.
    bool Start();
    // Stops broadcasting and closes every connection (logging their disconnects).
    void Stop();

    LegacySimulatedController& controller() const { return *_controller; }
    LegacyDiscovery& discovery() const { return *_discovery; }
    NetworkFileSync& fileSync() const { return *_fileSync; }

private:
    LegacySimulatedController* _controller;
    LegacyDiscovery* _discovery;
    NetworkFileSync* _fileSync;
};

} // namespace orvane
