#pragma once

#include "Scenario.h"
#include "platform/legacynet/LegacyNetworkManager.h"
#include "platform/runtime/Ref.h"

#include <cstdint>
#include <map>
#include <vector>

namespace orvane {

class EventLog;
class NetworkFileSync;

// The controller's side of the legacy layer: the layer's server, which numbers and logs every
// connection, gives the newest one authority over the file-sync object (so its commands are
// accepted), logs every file-sync command received, and plays the scenario's timed events:
//
//   fileSync     the event's NetworkFileSync client call, to every connected remote
//   dropClients  closes every connection and listens again at once
//
// Other actions belong to the other layer and are skipped with a warning. Event-log lines carry
// "layer":"legacy"; client numbers start at 1 and are never reused in a run.
//
// Fields are scene data, set while the object is inactive. Only one may be live in a process, since
// it observes every file-sync command. Main thread only.
//
//   controller.fileSync = &fileSync;  controller.events = scenario.events;  object.SetActive(true);
class LegacySimulatedController final : public LegacyNetworkManager {
public:
    Ref<NetworkFileSync> fileSync;
    std::vector<ScenarioEvent> events;
    EventLog* eventLog = nullptr;

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    void OnServerConnect(const LegacyConnection& connection) override;
    void OnServerDisconnect(const LegacyConnection& connection) override;

    // Closes every connection (logging each disconnect); with Relisten::Yes the server then listens
    // again on the same port.
    enum class Relisten { No, Yes };
    void DropClients(Relisten relisten);

    void VisitReferences(ReferenceVisitor& visit) override { visit(fileSync); }

private:
    void Run(const ScenarioEvent& event);
    void SendFileSync(const std::string& call, const Arguments& arguments);
    std::uint32_t ClientNumber(ConnectionId connection) const;

    std::map<ConnectionId, std::uint32_t> _clients;
    std::uint32_t _lastClient = 0;
    std::size_t _nextEvent = 0;
};

} // namespace orvane
