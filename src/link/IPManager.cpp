/*
 * Turns the network layer's results into plain values, throwing the error text of a failed one,
 * and picks addresses out of the interface list by interface type.
 */
#include "link/IPManager.h"

#include <stdexcept>

namespace orvane {

std::string IPManager::GetLocalIPAddress(const std::string& probeHost) {
    NetResult<std::string> address = LocalAddressToward(probeHost, kProbePort);
    if (!address)
        throw std::runtime_error(address.Error());
    return std::move(*address);
}

std::vector<NetworkInterface> IPManager::ListInterfaces() {
    NetResult<std::vector<NetworkInterface>> interfaces = ListNetworkInterfaces();
    if (!interfaces)
        throw std::runtime_error(interfaces.Error());
    return std::move(*interfaces);
}

// Works on the given list alone and asks the system nothing. A matching interface adds its
// addresses in their own order, repeated ones included; when none matches the result is empty.
std::vector<std::string> IPManager::GetAllIPs(const std::vector<NetworkInterface>& interfaces) {
    std::vector<std::string> addresses;
    for (const auto& networkInterface : interfaces)
        if (networkInterface.type == InterfaceType::Ethernet ||
            networkInterface.type == InterfaceType::Wireless80211)
            addresses.insert(addresses.end(), networkInterface.ipv4Addresses.begin(),
                             networkInterface.ipv4Addresses.end());
    return addresses;
}

std::vector<std::string> IPManager::GetAllIPs() {
    return GetAllIPs(ListInterfaces());
}

} // namespace orvane
