#pragma once

#include "platform/net/Channel.h"
#include "platform/net/ConnectionId.h"

#include <cstdint>
#include <vector>

namespace orvane {

enum class TransportEventKind { Connected, Disconnected, Received };

// One thing that happened on a transport: a peer came, went, or sent a packet (`channel`, `data`).
struct TransportEvent {
    TransportEventKind kind;
    ConnectionId connection;
    Channel channel = Channel::Reliable;
    std::vector<std::uint8_t> data;
};

} // namespace orvane
