#pragma once

#include <cstdint>

namespace orvane {

// The 16-bit type field of a legacy message (docs/protocol.md, "Legacy layer").
enum class LegacyMessageType : std::uint16_t {
    ClientCall = 2,
    Command = 5,
    ScriptTable = 14,
};

} // namespace orvane
