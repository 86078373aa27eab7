#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvane {

// An IPv4 address and port, both in host byte order.
struct Ipv4Endpoint {
    std::uint32_t address = 0;
    std::uint16_t port = 0;

    // A dotted-decimal address ("127.255.255.255"); names are not resolved.
    static std::optional<Ipv4Endpoint> Parse(std::string_view dottedAddress, std::uint16_t port);
    std::string AddressText() const;
    std::string ToString() const;

    bool operator==(const Ipv4Endpoint&) const = default;
};

} // namespace orvane
