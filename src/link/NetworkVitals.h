#pragma once

#include "link/CatalogueBehaviour.h"

namespace orvane {

// The vital-signs and shock calls of the shared catalogue, beside NetworkController on the player
// object: three commands and four client calls. This remote registers and reads them and does
// nothing with them; it never sends them. No synchronised state. Main thread only.
class NetworkVitals final : public CatalogueBehaviour {
public:
    static constexpr std::string_view kClassName = "NetworkVitals";

    static constexpr auto kCalls = [] {
        using enum ArgumentType;
        constexpr auto kCommand = RemoteCallKind::Command;
        constexpr auto kClientCall = RemoteCallKind::ClientCall;
        return CallTable{kClassName, std::to_array<CatalogueCall>({
                                         {"CmdShowShockPanel", kCommand, {}},
                                         {"CmdChargingPanel", kCommand, {}},
                                         {"CmdPressedShock", kCommand, {}},
                                         {"RpcSetVitals", kClientCall, {{"serverMsg", String}}},
                                         {"RpcSendWaveform", kClientCall, {{"serverMsg", String}}},
                                         {"RpcEKG12LoadTime", kClientCall, {{"loadTime", Float}}},
                                         {"RpcShockDecision", kClientCall, {{"decision", Bool}}},
                                     })};
    }();
    static const CallCatalogue& Catalogue();
    static void RegisterRemoteCalls(RemoteCalls& calls);

    // Sends a call of the catalogue (see NetworkController::Send).
    template <CallName name, typename... Values>
    requires CatalogueSendable<kCalls, name, Values...>
    void Send(const Values&... values) { SendCall<kCalls, name>(values...); }

    NetworkVitals();

    void Awake() override;
};

} // namespace orvane
