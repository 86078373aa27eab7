/*
 * Describes the class's remote calls as data and leaves sending and receiving to the shared
 * catalogue code. Each sender passes its class name, call name, kind and argument to Send, while
 * the receivers are registered from the table with null bodies. The constructor starts that
 * registration, so making a component is enough. A sender's name, kind and argument type have to
 * agree with its row in the table.
 */
#include "link/NetworkVitals.h"

#include "link/CatalogueReceivers.h"
#include "platform/runtime/GameObject.h"

namespace orvane {
namespace {

using enum ArgumentType;
constexpr auto kCommand = RemoteCallKind::Command;
constexpr auto kClientCall = RemoteCallKind::ClientCall;

// ReadArguments decodes by the types and order given here, so changing an argument's type changes
// how many bytes are taken and shifts whatever is read after it.
const CallCatalogue kCatalogue{
    "NetworkVitals",
    {
        {"CmdShowShockPanel", kCommand, {}},
        {"CmdChargingPanel", kCommand, {}},
        {"CmdPressedShock", kCommand, {}},
        {"RpcSetVitals", kClientCall, {{"serverMsg", String}}},
        {"RpcSendWaveform", kClientCall, {{"serverMsg", String}}},
        {"RpcEKG12LoadTime", kClientCall, {{"loadTime", Float}}},
        {"RpcShockDecision", kClientCall, {{"decision", Bool}}},
    },
};

// Every body is empty: the calls are read and dropped.
CatalogueReceivers::Body<NetworkVitals> NoBody(std::string_view) { return nullptr; }

} // namespace

const CallCatalogue& NetworkVitals::Catalogue() { return kCatalogue; }

void NetworkVitals::RegisterRemoteCalls(RemoteCalls& calls) {
    CatalogueReceivers::Register<NetworkVitals>(calls, kCatalogue, &NoBody);
}

NetworkVitals::NetworkVitals() { RegisterRemoteCallsOnce<NetworkVitals>(); }

// The flag belongs to the whole object, so it covers the other components on it too.
void NetworkVitals::Awake() { gameObject().keepAcrossScenes = true; }

void NetworkVitals::CmdShowShockPanel() { Send(kClassName, "CmdShowShockPanel", kCommand); }
void NetworkVitals::CmdChargingPanel() { Send(kClassName, "CmdChargingPanel", kCommand); }
void NetworkVitals::CmdPressedShock() { Send(kClassName, "CmdPressedShock", kCommand); }
void NetworkVitals::RpcSetVitals(const OptionalString& serverMsg) { Send(kClassName, "RpcSetVitals", kClientCall, serverMsg); }
void NetworkVitals::RpcSendWaveform(const OptionalString& serverMsg) {
    Send(kClassName, "RpcSendWaveform", kClientCall, serverMsg);
}
void NetworkVitals::RpcEKG12LoadTime(float loadTime) { Send(kClassName, "RpcEKG12LoadTime", kClientCall, loadTime); }
void NetworkVitals::RpcShockDecision(bool decision) { Send(kClassName, "RpcShockDecision", kClientCall, decision); }

} // namespace orvane
