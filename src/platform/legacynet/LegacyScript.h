#pragma once

#include <cstdint>
#include <string>

namespace orvane {

// One entry of the legacy script table: a networked class and the channel its calls use.
struct LegacyScript {
    std::string name;
    std::uint8_t channel = 0;

    bool operator==(const LegacyScript&) const = default;
};

} // namespace orvane
