/*
 * Serves the legacy layer for the simulator: it numbers the remotes as they connect, records what
 * they send and plays the scenario's events against the scene clock. Update hands each due event
 * to Run, which either sends a file-sync call or drops the clients. The connection hooks and
 * DropClients share the map from connection to client number, and they also keep the file-sync
 * object's client authority in step with it. Commands arrive through an observer that lives from
 * Awake to OnDestroy.
 */
#include "LegacySimulatedController.h"

#include "EventLog.h"
#include "link/NetworkFileSync.h"
#include "platform/device/Log.h"
#include "platform/legacynet/LegacyNetworkIdentity.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Scene.h"

namespace orvane {
namespace {

constexpr std::string_view kClassName = "NetworkFileSync";

// The argument must exist and hold a string: `at` and `std::get` throw otherwise.
const OptionalString& TextAt(const Arguments& arguments, std::size_t index) {
    return std::get<OptionalString>(arguments.at(index));
}

// The scenario's strings are never absent one by one, only the whole array.
SentStringArray TextsAt(const Arguments& arguments, std::size_t index) {
    const OptionalStringArray& texts = std::get<OptionalStringArray>(arguments.at(index));
    // An absent array stays absent, which is not the same as an empty one.
    if (!texts)
        return std::nullopt;
    std::vector<std::string> values;
    for (const OptionalString& text : *texts)
        values.push_back(text.value_or(""));
    return values;
}

} // namespace

void LegacySimulatedController::Awake() {
    NetworkFileSync::SetCommandObserver(
        [this](std::string_view call, const Arguments& arguments, ConnectionId sender) {
            const std::uint32_t client = ClientNumber(sender);
            // The text comes from a remote, so bytes that are not valid UTF-8 are replaced; the
            // default dump would throw on them.
            log::Debug("controller-sim: legacy client {}: {}.{} {}", client, kClassName, call,
                       EventLog::ArgumentsJson(arguments).dump(-1, ' ', false,
                                                               nlohmann::json::error_handler_t::replace));
            if (eventLog)
                eventLog->Command(client, kClassName, call, arguments, EventLayer::Legacy);
        });
}

void LegacySimulatedController::OnDestroy() {
    // The observer captured `this`, so it has to go before the object does.
    NetworkFileSync::SetCommandObserver(nullptr);
    LegacyNetworkManager::OnDestroy();
}

void LegacySimulatedController::Update() {
    // Needs `events` in ascending order of `at`, as the scenario reader leaves them. With events
    // at 1.0, 1.0 and 2.5, a frame at 1.02 runs the first two and stops at the third. The index
    // moves on before Run, so an event is played once.
    while (_nextEvent < events.size() && events[_nextEvent].at <= scene().time())
        Run(events[_nextEvent++]);
}

void LegacySimulatedController::OnServerConnect(const LegacyConnection& connection) {
    // The increment comes first, so numbering starts at 1 and 0 is free to mean an unknown
    // connection in ClientNumber.
    const std::uint32_t client = _clients[connection.id] = ++_lastClient;
    log::Debug("controller-sim: legacy client {} connected.", client);
    if (eventLog)
        eventLog->Connected(client, EventLayer::Legacy);
    // The newest remote may send the file-sync commands.
    if (NetworkFileSync* live = fileSync.get())
        live->identity().clientAuthority = connection.id;
}

void LegacySimulatedController::OnServerDisconnect(const LegacyConnection& connection) {
    // A connection that DropClients has already logged and removed is not logged a second time.
    const auto found = _clients.find(connection.id);
    if (found == _clients.end())
        return;
    log::Debug("controller-sim: legacy client {} disconnected.", found->second);
    if (eventLog)
        eventLog->Disconnected(found->second, EventLayer::Legacy);
    // `found` is invalid from here on, so its number is logged first.
    _clients.erase(found);
    // Only the holder's departure clears the authority, and no other remote inherits it. If 1 and
    // then 2 connect, 2 holds it: 1 leaving changes nothing, while 2 leaving gives None even if 1
    // is still there.
    if (NetworkFileSync* live = fileSync.get(); live && live->identity().clientAuthority == connection.id)
        live->identity().clientAuthority = ConnectionId::None;
}

void LegacySimulatedController::DropClients(Relisten relisten) {
    StopServer();
    // Stopping raises no hook: log the disconnects here.
    for (const auto& [connection, client] : std::exchange(_clients, {}))
        if (eventLog)
            eventLog->Disconnected(client, EventLayer::Legacy);
    if (NetworkFileSync* live = fileSync.get())
        live->identity().clientAuthority = ConnectionId::None;
    if (relisten == Relisten::Yes && !StartServer())
        log::Error("controller-sim: cannot listen again on the legacy layer after dropping the clients.");
}

std::uint32_t LegacySimulatedController::ClientNumber(ConnectionId connection) const {
    const auto found = _clients.find(connection);
    return found == _clients.end() ? 0 : found->second;
}

void LegacySimulatedController::Run(const ScenarioEvent& event) {
    switch (event.action) {
    case ScenarioAction::FileSync:
        log::Debug("controller-sim: at {} s: {} {} to {} legacy clients.", event.at, event.call,
                   EventLog::ArgumentsJson(event.arguments).dump(), _clients.size());
        SendFileSync(event.call, event.arguments);
        if (eventLog)
            eventLog->ClientCall(kClassName, event.call, event.arguments, serverConnectionCount(),
                                 EventLayer::Legacy);
        break;
    case ScenarioAction::DropClients:
        log::Debug("controller-sim: at {} s: dropping {} legacy clients.", event.at, _clients.size());
        DropClients(Relisten::Yes);
        break;
    case ScenarioAction::SendPatients:
    case ScenarioAction::SetFlag:
    case ScenarioAction::SendMalformedPayload:
        log::Warning("controller-sim: at {} s: event skipped: it is not served on the legacy layer.",
                     event.at);
        break;
    }
}

void LegacySimulatedController::SendFileSync(const std::string& call, const Arguments& arguments) {
    // An event of this kind needs `fileSync` to be set. Send takes the call's name at compile
    // time, so the scenario's text is matched name by name; the indices follow the order of the
    // call's arguments.
    NetworkFileSync& sync = *fileSync;
    if (IsCall<NetworkFileSync::kCalls, "RpcHoloStartSync">(call)) {
        sync.Send<"RpcHoloStartSync">(TextAt(arguments, 0));
    } else if (IsCall<NetworkFileSync::kCalls, "RpcHoloFileSharing">(call)) {
        sync.Send<"RpcHoloFileSharing">(TextAt(arguments, 0), TextsAt(arguments, 1));
    } else if (IsCall<NetworkFileSync::kCalls, "RpcFileSharingMessage">(call)) {
        sync.Send<"RpcFileSharingMessage">(TextAt(arguments, 0), TextsAt(arguments, 1));
    } else if (IsCall<NetworkFileSync::kCalls, "RpcUpdateControllerSynced">(call)) {
        sync.Send<"RpcUpdateControllerSynced">(std::get<bool>(arguments.at(0)));
    } else if (IsCall<NetworkFileSync::kCalls, "RpcReceiveFiles">(call)) {
        sync.Send<"RpcReceiveFiles">(TextsAt(arguments, 0), TextAt(arguments, 1),
                                     std::get<std::int32_t>(arguments.at(2)));
    }
}

} // namespace orvane
