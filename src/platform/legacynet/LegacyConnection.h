#pragma once

#include "platform/net/ConnectionId.h"

#include <string>

namespace orvane {

// One link of the legacy layer, as its hooks see it. On a client, `address` is the server's
// "host:port" as it was dialled; on a server it is empty (the transport names peers by id only).
struct LegacyConnection {
    ConnectionId id = ConnectionId::None;
    std::string address;
};

} // namespace orvane
