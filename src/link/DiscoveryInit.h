#pragma once

#include "platform/legacynet/LegacyDiscovery.h"

namespace orvane {

// The legacy layer's discovery on the remote: listens for the controller's broadcasts each time
// it is enabled and starts the legacy client toward the first one heard.
class DiscoveryInit final : public LegacyDiscovery {
public:
    // A broadcast has been taken and a client start was requested.
    bool connected = false;

    void OnEnable() override;
    void OnReceivedBroadcast(const std::string& fromAddress, const std::string& data) override;
};

} // namespace orvane
