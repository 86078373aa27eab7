#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orvane {

// One IPv4 address of an interface that can broadcast on its subnet: the interface's name, its
// address and the subnet's directed broadcast address, in host byte order.
struct Ipv4Interface {
    std::string name;
    std::uint32_t address = 0;
    std::uint32_t broadcast = 0;

    bool operator==(const Ipv4Interface&) const = default;
};

// The system's interfaces that are up, not loopback, and have an IPv4 address with a broadcast
// address (from getifaddrs), one entry per address, in the system's order. Point-to-point links
// and /32 and /31 addresses have no subnet to broadcast on and are left out. An interface with
// two addresses is listed twice. Empty when the system cannot list them. Any thread.
std::vector<Ipv4Interface> ListBroadcastInterfaces();

} // namespace orvane
