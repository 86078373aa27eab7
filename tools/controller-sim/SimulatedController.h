#pragma once

#include "Scenario.h"
#include "link/RemoteCallCatalogue.h"
#include "platform/net/ConnectionId.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/Ref.h"

#include <cstdint>
#include <map>
#include <vector>

namespace orvane {

class EventLog;
class NetworkBehaviour;
class NetworkController;
class NetworkManager;

// The controller's side of the link, on the server of `manager`: answers each client's commands
// as the Orvane Controller does and plays the scenario's timed events.
//
//   CmdGetCharactersToLoad             → RpcSetCharactersToLoad(the patient list, binary object payload)
//   CmdResponseSetup                   → RpcResponseSetup(the response keys)
//   CmdResendHololensList              → RpcHoloStreamSetup(headset names, addresses)
//   CmdSetActivePatientFromOrvaneTalk  → RpcSetActivePatient(name)
//   CmdRemoteConnected                 → isRemoteActive true on the sender's object (a change set)
//   CmdResponseTrigger                 → logged, RpcPlayAudioForPatient(patient, response)
//
// Answers go out on the sending client's player object; the library sends a client call to every
// ready client, so every remote hears it once. Timed events with no sender use the first player
// object. Every connection, disconnection and command goes to `eventLog` when one is set, with a
// client number that stays unique for the whole run.
//
// Fields are scene data: set them while the object is inactive (Awake hooks into the manager's
// server, whose manager must already be awake). Only one may be live in a process, since it
// observes every command the catalogue's receivers take. Main thread only.
class SimulatedController : public Component {
public:
    Ref<NetworkManager> manager;
    std::vector<ScenarioPatient> patients;
    std::vector<std::string> responses;
    std::vector<ScenarioHeadset> headsets;
    std::vector<ScenarioEvent> events;
    EventLog* eventLog = nullptr;

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    // Closes every client's connection (logging each disconnect); with Relisten::Yes the server then
    // listens again on the same port.
    enum class Relisten { No, Yes };
    void DropClients(Relisten relisten);

    // The patient list as the controller sends it.
    static std::vector<std::uint8_t> PatientPayload(const std::vector<ScenarioPatient>& patients);

private:
    void OnCommand(NetworkBehaviour& target, const CallCatalogue& catalogue, const CatalogueCall& call,
                   const Arguments& arguments, ConnectionId sender);
    void Serve(NetworkController& sender, std::string_view call, const Arguments& arguments);
    void Run(const ScenarioEvent& event);
    // The player objects' controllers, in spawn order.
    std::vector<NetworkController*> Players() const;
    void SendPatients(std::vector<std::uint8_t> payload);

    // The connected clients and their numbers in the event log: from 1, one per connection for
    // the whole run (the transport's own ids start again when the server listens again).
    std::map<ConnectionId, std::uint32_t> _clients;
    std::uint32_t _lastClient = 0;
    std::size_t _nextEvent = 0;
};

} // namespace orvane
