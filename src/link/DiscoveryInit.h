#pragma once

#include "platform/legacynet/LegacyDiscovery.h"

namespace orvane {

// The legacy layer's discovery on the remote: listens for the controller's broadcasts each time
// it is enabled and starts the legacy client toward the first one heard.
class DiscoveryInit final : public LegacyDiscovery {
public:
    // A broadcast has been taken and a client start was requested.
    bool connected = false;

    // After a lost or failed link: listens afresh and takes the next broadcast, as enabling does.
    // A first attempt that fails never disabled the component, and enabling an enabled component
    // runs nothing, so then the listening is restarted here.
    void ListenAgain();

    void OnEnable() override;
    void OnReceivedBroadcast(const std::string& fromAddress, const std::string& data) override;

private:
    void Listen();
};

} // namespace orvane
