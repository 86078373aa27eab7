#pragma once

#include "platform/address/NetResult.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace orvane {

// The legacy discovery datagram (docs/protocol.md, "Legacy layer", discovery): key number,
// version, subversion, then the data string in the legacy string form.
//
// Encode throws LegacyWriteError for data of 32768 UTF-8 bytes or more. Parse refuses, with the
// reason, a datagram of another length or with another key, version or subversion than the
// listener's, so a broadcast of another installation or another release is ignored.
struct LegacyBroadcast {
    std::int32_t key = 0;
    std::int32_t version = 1;
    std::int32_t subVersion = 1;
    std::string data;

    std::vector<std::uint8_t> Encode() const;
    // `expected` carries the listener's key, version and subversion; its data is not looked at.
    static NetResult<LegacyBroadcast> Parse(std::span<const std::uint8_t> datagram,
                                            const LegacyBroadcast& expected);

    bool operator==(const LegacyBroadcast&) const = default;
};

} // namespace orvane
