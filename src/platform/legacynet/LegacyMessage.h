#pragma once

#include "platform/legacynet/LegacyMessageType.h"

#include <cstdint>
#include <vector>

namespace orvane {

// One remote call on the legacy layer: a command (type 5) or a client call (type 2) with its call
// id (the bits of the signed id), the network instance id of the object it is addressed to, and
// the argument bytes in the call's own order.
struct LegacyMessage {
    LegacyMessageType type = LegacyMessageType::Command;
    std::uint32_t callId = 0;
    std::uint32_t netId = 0;
    std::vector<std::uint8_t> arguments;

    bool operator==(const LegacyMessage&) const = default;
};

} // namespace orvane
