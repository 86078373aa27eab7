#pragma once

#include "platform/net/LocalInterfaces.h"

#include <string>
#include <vector>

namespace orvane {

// Learns this device's IPv4 addresses from the system (through the network layer's
// LocalInterfaces). Stateless; any thread.
class IPManager {
public:
    static constexpr int kProbePort = 65530;

    using InterfaceType = orvane::InterfaceType;
    using NetworkInterface = orvane::NetworkInterface;

    // The local address the system would send from toward `probeHost` (an IPv4 address or a host
    // name), port 65530: a datagram socket is connected, which exchanges no packets, and its local
    // endpoint is read. Throws std::runtime_error (socket closed) when there is no route.
    static std::string GetLocalIPAddress(const std::string& probeHost);

    // The IPv4 addresses of every Wi-Fi and Ethernet interface, interfaces in the system's order;
    // whether an interface is up is not looked at.
    static std::vector<std::string> GetAllIPs();
    static std::vector<std::string> GetAllIPs(const std::vector<NetworkInterface>& interfaces);

    // The system's interfaces with their type and IPv4 addresses. Throws std::runtime_error when
    // the system cannot list them.
    static std::vector<NetworkInterface> ListInterfaces();
};

} // namespace orvane
