// Parses a discovery datagram as a listener would; a broadcast that parses must encode back to the
// very same bytes (the form has exactly one encoding per broadcast).
#include "platform/legacynet/LegacyBroadcast.h"

#include <algorithm>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> datagram(data, size);
    // Listen for whatever key and version the input claims, so the fuzzer reaches the data string.
    orvane::LegacyBroadcast expected;
    if (size >= 12) {
        const auto int32At = [&](std::size_t offset) {
            return static_cast<std::int32_t>(
                std::uint32_t{data[offset]} | std::uint32_t{data[offset + 1]} << 8 |
                std::uint32_t{data[offset + 2]} << 16 | std::uint32_t{data[offset + 3]} << 24);
        };
        expected = {int32At(0), int32At(4), int32At(8), {}};
    }
    orvane::NetResult<orvane::LegacyBroadcast> broadcast = orvane::LegacyBroadcast::Parse(datagram, expected);
    if (!broadcast)
        return 0;
    const std::vector<std::uint8_t> encoded = broadcast->Encode();
    if (!std::equal(encoded.begin(), encoded.end(), datagram.begin(), datagram.end()))
        std::abort();
    return 0;
}
