#pragma once

#include "platform/net/ConnectionId.h"
#include "platform/runtime/Component.h"

#include <cstdint>

namespace orvane {

// Makes its object addressable on the legacy layer: calls carry `netId`, the network instance id
// both peers give the same object (scene data on both sides).
//
// Authority, also scene data: a client sends commands only for an object that is its local player
// or that it has authority over; a server accepts a command only from the connection named in
// `clientAuthority`, so one client cannot act through another's object. Main thread only.
class LegacyNetworkIdentity : public Component {
public:
    std::uint32_t netId = 0;
    bool isLocalPlayer = false;
    bool hasAuthority = false;
    ConnectionId clientAuthority = ConnectionId::None;
};

} // namespace orvane
