/*
 * Walks the system's interface list once, keeps the IPv4 entries that can broadcast, and works out
 * each broadcast address from address and netmask.
 */
#include "platform/net/Ipv4Interfaces.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

namespace orvane {

std::vector<Ipv4Interface> ListBroadcastInterfaces() {
    std::vector<Ipv4Interface> found;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0)
        return found;
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        const unsigned flags = entry->ifa_flags;
        // An entry may carry no address at all, so the null test must come before sa_family is
        // read.
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET ||
            entry->ifa_netmask == nullptr || (flags & IFF_UP) == 0 || (flags & IFF_LOOPBACK) != 0 ||
            (flags & IFF_BROADCAST) == 0)
            continue;
        const std::uint32_t address =
            ntohl(reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr.s_addr);
        const std::uint32_t mask =
            ntohl(reinterpret_cast<const sockaddr_in*>(entry->ifa_netmask)->sin_addr.s_addr);
        // The subnet's all-ones host part; /31 and /32 have none to spare for a broadcast.
        if ((~mask) < 3)
            continue;
        // A /24 mask leaves ~mask as 0xFF, so a host part of 20 becomes 255 in the broadcast
        // address.
        found.push_back({entry->ifa_name, address, address | ~mask});
    }
    ::freeifaddrs(list);
    return found;
}

} // namespace orvane
