#pragma once

#include <cstdint>
#include <string>

namespace orvane {

class EventLog;
class MainThreadQueue;
class NetworkDiscovery;
class NetworkManager;
class Scene;
class Settings;
class SimulatedController;
struct Scenario;

// The controller simulator's scene: the player template, a "NetworkManager" object with the
// networking manager and its LAN discovery, and a "Controller" object with the SimulatedController
// that plays `scenario`. Settings used: discovery.handshake (required), discovery.port,
// transport.port, link.timeout.
//
// Start listens on listenAddress:transport.port and answers discovery requests on discovery.port
// with "enet://<listenAddress>:<port>" (a remote connects to the reply's source address anyway).
// Main thread only; the queue must outlive the scene's objects.
//
//   SimulatorScene sim(scene, queue, settings, scenario, "0.0.0.0", eventLog.get());
//   if (!sim.Start()) return 1;
class SimulatorScene {
public:
    SimulatorScene(Scene& scene, MainThreadQueue& queue, const Settings& settings, const Scenario& scenario,
                   std::string listenAddress, EventLog* eventLog);

    // False (logged) when the transport or discovery cannot listen, or no handshake is set.
    bool Start();
    // Closes every connection (logging their disconnects) and stops answering discovery.
    void Stop();

    NetworkManager& manager() const { return *_manager; }
    NetworkDiscovery& discovery() const { return *_discovery; }
    SimulatedController& controller() const { return *_controller; }

private:
    NetworkManager* _manager;
    NetworkDiscovery* _discovery;
    SimulatedController* _controller;
    std::string _listenAddress;
};

} // namespace orvane
