#pragma once

#include "platform/legacynet/LegacyScript.h"

#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace orvane {

// The legacy layer's script table: every networked class that uses the layer, with the channel
// its calls travel on, in registration order. A server sends its table to each client that
// connects; the client compares it with its own and warns about every difference, since a class
// missing on one side means its calls are dropped there.
//
// Registering a name twice with one channel is a no-op; with another channel it throws
// std::logic_error (a fault of the program's own classes). Main thread only.
//
//   LegacyScriptTable::Shared().Register("NetworkFileSync", 0);
class LegacyScriptTable {
public:
    static LegacyScriptTable& Shared();

    void Register(std::string_view name, std::uint8_t channel);
    std::optional<std::uint8_t> ChannelOf(std::string_view name) const;
    std::span<const LegacyScript> Entries() const { return _scripts; }

    // One line per difference between this table and `other` (the peer's); empty when they agree.
    std::vector<std::string> Differences(std::span<const LegacyScript> other) const;

private:
    std::vector<LegacyScript> _scripts;
};

} // namespace orvane
