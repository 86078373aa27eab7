#pragma once

#include "platform/address/NetResult.h"

#include <cstdint>
#include <string>
#include <vector>

namespace orvane {

enum class InterfaceType { Ethernet, Wireless80211, Loopback, Other };

struct NetworkInterface {
    std::string name;
    InterfaceType type = InterfaceType::Other;
    std::vector<std::string> ipv4Addresses; // dotted decimal, in the system's order
};

// The system's network interfaces, in its order, each with its type (from the kernel's hardware
// type and whether it is wireless) and its IPv4 addresses; up or down alike. The reason when the
// system cannot list them. Stateless; any thread.
NetResult<std::vector<NetworkInterface>> ListNetworkInterfaces();

// The local IPv4 address the system would send from toward `host` (an IPv4 address or a host
// name) at `port`: a datagram socket is connected, which exchanges no packets, its local endpoint
// is read, and it is closed. The reason when the host cannot be resolved or there is no route.
// Blocks only for the name lookup (none for an address). Any thread.
//
//   auto address = LocalAddressToward("192.0.2.1", 65530);
//   if (!address) log::Warning("no local address: {}", address.Error());
NetResult<std::string> LocalAddressToward(const std::string& host, std::uint16_t port);

} // namespace orvane
