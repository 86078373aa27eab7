/*
 * Answers clients' commands from the scenario data and plays timed events, through hooks on the
 * network server. Awake installs the hooks: the connection callbacks keep the map from connection
 * to client number, and the command observer leads to OnCommand, which logs a call before Serve
 * picks the reply. Update separately feeds due events to Run. Both paths share the patient list,
 * so an event that replaces it changes later replies. The hooks capture this, so OnDestroy has to
 * take them out.
 */
#include "SimulatedController.h"

#include "EventLog.h"
#include "FlagProperty.h"
#include "link/CatalogueReceivers.h"
#include "link/NetworkController.h"
#include "platform/device/Log.h"
#include "platform/net/NetworkIdentity.h"
#include "platform/net/NetworkManager.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Scene.h"
#include "records/CharactersToLoad.h"
#include "records/ObjectSerilazer.h"

namespace orvane {
namespace {

// Throws when the argument is missing or holds another type. The reference points into the
// arguments, so it must not outlive them.
const OptionalString& StringAt(const Arguments& arguments, std::size_t index) {
    return std::get<OptionalString>(arguments.at(index));
}

} // namespace

void SimulatedController::Awake() {
    NetworkServer& server = manager->server();
    server.onClientConnected = [this](ConnectionId connection) {
        // Incremented first, so numbers start at 1 and 0 stays free for senders OnCommand cannot
        // find. If clients 1 and 2 connect and 1 returns on a new connection, it becomes 3.
        const std::uint32_t client = _clients[connection] = ++_lastClient;
        log::Debug("controller-sim: client {} connected.", client);
        if (eventLog)
            eventLog->Connected(client);
    };
    server.onClientDisconnected = [this](ConnectionId connection) {
        const auto found = _clients.find(connection);
        // DropClients empties the map itself, so a disconnect reported after that finds no entry
        // and is not logged twice.
        if (found == _clients.end())
            return;
        log::Debug("controller-sim: client {} disconnected.", found->second);
        if (eventLog)
            eventLog->Disconnected(found->second);
        _clients.erase(found);
    };
    CatalogueReceivers::SetServerCommandObserver(
        [this](NetworkBehaviour& target, const CallCatalogue& catalogue, const CatalogueCall& call,
               const Arguments& arguments,
               ConnectionId sender) { OnCommand(target, catalogue, call, arguments, sender); });
}

void SimulatedController::OnDestroy() {
    CatalogueReceivers::SetServerCommandObserver(nullptr);
    // The manager may be gone before this component; then there is no server left to unhook.
    if (NetworkManager* live = manager.get()) {
        live->server().onClientConnected = nullptr;
        live->server().onClientDisconnected = nullptr;
    }
}

void SimulatedController::Update() {
    // Relies on the events being sorted by time, as it stops at the first one not yet due. With
    // events at 1, 1 and 5 s and a frame at 1.2 s, the first two run in that frame. The index
    // moves on before Run starts, so an event is not played twice.
    while (_nextEvent < events.size() && events[_nextEvent].at <= scene().time())
        Run(events[_nextEvent++]);
}

void SimulatedController::OnCommand(NetworkBehaviour& target, const CallCatalogue& catalogue,
                                    const CatalogueCall& call, const Arguments& arguments,
                                    ConnectionId sender) {
    const auto found = _clients.find(sender);
    const std::uint32_t client = found == _clients.end() ? 0 : found->second;
    // The replace handler turns invalid UTF-8 in the arguments into replacement characters; the
    // default one would throw.
    log::Debug(
        "controller-sim: client {}: {}.{} {}", client, catalogue.className, call.name,
        EventLog::ArgumentsJson(arguments).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    if (eventLog)
        eventLog->Command(client, catalogue.className, call.name, arguments);
    // A command on an object without a NetworkController is logged but gets no reply.
    if (NetworkController* controller = target.gameObject().GetComponent<NetworkController>())
        Serve(*controller, call.name, arguments);
}

void SimulatedController::Serve(NetworkController& sender, std::string_view call,
                                const Arguments& arguments) {
    if (IsCall<NetworkController::kCalls, "CmdGetCharactersToLoad">(call)) {
        sender.Send<"RpcSetCharactersToLoad">(PatientPayload(patients));
    } else if (IsCall<NetworkController::kCalls, "CmdResponseSetup">(call)) {
        sender.Send<"RpcResponseSetup">(responses);
    } else if (IsCall<NetworkController::kCalls, "CmdResendHololensList">(call)) {
        // Entry i of both lists describes the same headset, so they must be filled together.
        std::vector<std::string> names, addresses;
        for (const ScenarioHeadset& headset : headsets) {
            names.push_back(headset.name);
            addresses.push_back(headset.address);
        }
        sender.Send<"RpcHoloStreamSetup">(names, addresses);
    } else if (IsCall<NetworkController::kCalls, "CmdSetActivePatientFromOrvaneTalk">(call)) {
        sender.Send<"RpcSetActivePatient">(StringAt(arguments, 0));
    } else if (IsCall<NetworkController::kCalls, "CmdRemoteConnected">(call)) {
        sender.NetworkisRemoteActive(true);
    } else if (IsCall<NetworkController::kCalls, "CmdResponseTrigger">(call)) {
        const OptionalString& patient = StringAt(arguments, 0);
        const OptionalString& response = StringAt(arguments, 1);
        log::Debug("controller-sim: response \"{}\" for patient \"{}\".", response.value_or(""),
                   patient.value_or(""));
        // Absent strings are passed on as absent; only the log line shows them as empty.
        sender.Send<"RpcPlayAudioForPatient">(patient, response);
    }
}

void SimulatedController::Run(const ScenarioEvent& event) {
    switch (event.action) {
    case ScenarioAction::SendPatients:
        log::Debug("controller-sim: at {} s: sending a new patient list ({} patients).", event.at,
                   event.patients.size());
        // Stored before sending, so the new list answers later requests even if no client is
        // connected now.
        patients = event.patients;
        SendPatients(PatientPayload(patients));
        break;
    case ScenarioAction::SetFlag: {
        log::Debug("controller-sim: at {} s: {} = {} on every client's object.", event.at, event.flag,
                   event.value);
        const FlagProperty* flag = FlagProperty::Find(event.flag);
        // The flag is set on each player object separately, unlike the patient list, which goes
        // out through one.
        for (NetworkController* player : Players())
            (player->*flag->set)(event.value);
        break;
    }
    case ScenarioAction::DropClients:
        log::Debug("controller-sim: at {} s: dropping {} clients.", event.at, _clients.size());
        DropClients(Relisten::Yes);
        break;
    case ScenarioAction::SendMalformedPayload: {
        log::Debug("controller-sim: at {} s: sending a truncated patient list.", event.at);
        std::vector<std::uint8_t> payload = PatientPayload(patients);
        // Half the bytes, rounded down: 301 become 150. Only this copy is cut; the stored list
        // still answers requests in full.
        payload.resize(payload.size() / 2);
        SendPatients(std::move(payload));
        break;
    }
    case ScenarioAction::FileSync:
        log::Warning("controller-sim: at {} s: {} skipped: file-sync calls need --legacy.", event.at,
                     event.call);
        break;
    }
}

void SimulatedController::DropClients(Relisten relisten) {
    NetworkManager& live = *manager;
    live.StopServer();
    // The server closed the connections itself, so no disconnect events follow: log them here.
    for (const auto& [connection, client] : std::exchange(_clients, {}))
        if (eventLog)
            eventLog->Disconnected(client);
    // The map is already empty here, so a connection id used again cannot meet an old entry.
    // _lastClient is kept, so client numbers go on rising.
    if (relisten == Relisten::Yes && !live.StartServer())
        log::Error("controller-sim: cannot listen again after dropping the clients.");
}

void SimulatedController::SendPatients(std::vector<std::uint8_t> payload) {
    const std::vector<NetworkController*> players = Players();
    if (players.empty()) {
        log::Debug("controller-sim: no client to send the patient list to.");
        return;
    }
    // Sending through each of 3 player objects would give every ready client the list 3 times.
    players.front()->Send<"RpcSetCharactersToLoad">(std::move(payload));
}

std::vector<NetworkController*> SimulatedController::Players() const {
    std::vector<NetworkController*> players;
    for (NetworkIdentity* identity : manager->server().spawned().Live())
        if (auto* controller = identity->gameObject().GetComponent<NetworkController>())
            players.push_back(controller);
    return players;
}

std::vector<std::uint8_t> SimulatedController::PatientPayload(const std::vector<ScenarioPatient>& patients) {
    auto list = std::make_shared<CharacterList>();
    for (const ScenarioPatient& patient : patients) {
        // The default constructor keeps the model name exactly as the scenario gives it.
        auto record = std::make_shared<CharacterToLoad>();
        record->patientName = patient.name;
        record->modelName = patient.model;
        record->clothingOptions = patient.clothing;
        list->push_back(std::move(record));
    }
    // With no patients this still wraps and serializes an empty list.
    return *ObjectSerilazer::SerializeToByteArray(std::make_shared<CharactersToLoad>(list));
}

} // namespace orvane
