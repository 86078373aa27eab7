#pragma once

#include "link/CatalogueBehaviour.h"

namespace orvane {

// The vital-signs and shock calls of the shared catalogue, beside NetworkController on the player
// object: three commands and four client calls. This remote registers and reads them and does
// nothing with them; it never sends them. No synchronised state. Main thread only.
class NetworkVitals final : public CatalogueBehaviour {
public:
    static constexpr std::string_view kClassName = "NetworkVitals";

    static const CallCatalogue& Catalogue();
    static void RegisterRemoteCalls(RemoteCalls& calls);

    NetworkVitals();

    void Awake() override;

    void CmdShowShockPanel();
    void CmdChargingPanel();
    void CmdPressedShock();
    void RpcSetVitals(const OptionalString& serverMsg);
    void RpcSendWaveform(const OptionalString& serverMsg);
    void RpcEKG12LoadTime(float loadTime);
    void RpcShockDecision(bool decision);

};

} // namespace orvane
