/*
 * Describes the machine's own side of the network. One path groups the flat getifaddrs list into
 * one record per interface name and classifies each name through sysfs; the other lets the kernel
 * choose a source address for a destination and reads it back. Both report a failed system call as
 * a NetResult with readable text. Lists and the socket are held by owners, so every early return
 * releases them.
 */
#include "platform/net/LocalInterfaces.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ifaddrs.h>
#include <memory>
#include <net/if_arp.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace orvane {
namespace {

// Closes the socket however the probe ends.
struct SocketCloser {
    // Negative when socket() failed; the destructor then has nothing to close.
    int fd;
    ~SocketCloser() {
        if (fd >= 0)
            ::close(fd);
    }
};

std::string Dotted(const in_addr& address) {
    // Zero-filled, so a failed conversion yields an empty string.
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &address, text, sizeof text);
    return text;
}

NetFailure<std::string> Failure(const std::string& what, int error) {
    return {what + ": " + std::strerror(error)};
}

InterfaceType TypeOf(const std::string& name) {
    const std::filesystem::path device = std::filesystem::path("/sys/class/net") / name;
    // Stays -1 when the file cannot be opened; that matches neither type below, so the interface
    // counts as Other.
    int hardwareType = -1;
    std::ifstream(device / "type") >> hardwareType;
    if (hardwareType == ARPHRD_LOOPBACK)
        return InterfaceType::Loopback;
    if (hardwareType != ARPHRD_ETHER)
        return InterfaceType::Other;
    // Wireless devices report the Ethernet hardware type too, so these entries tell them apart.
    // The error_code overloads make a failed lookup count as absent instead of throwing.
    std::error_code ignored;
    const bool wireless = std::filesystem::exists(device / "wireless", ignored) ||
                          std::filesystem::exists(device / "phy80211", ignored);
    return wireless ? InterfaceType::Wireless80211 : InterfaceType::Ethernet;
}

} // namespace

NetResult<std::vector<NetworkInterface>> ListNetworkInterfaces() {
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0)
        return Failure("cannot list network interfaces", errno);
    std::unique_ptr<ifaddrs, void (*)(ifaddrs*)> owned(list, ::freeifaddrs);

    std::vector<NetworkInterface> interfaces;
    for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        // An interface has one entry per address, so its name can recur: eth0 with an IPv4 and an
        // IPv6 entry must become one record.
        auto it = std::find_if(interfaces.begin(), interfaces.end(),
                               [&](const NetworkInterface& known) { return known.name == entry->ifa_name; });
        if (it == interfaces.end()) {
            interfaces.push_back({entry->ifa_name, TypeOf(entry->ifa_name), {}});
            it = interfaces.end() - 1;
        }
        // Other entries have still created their record above, so an interface without IPv4 is
        // listed with no addresses.
        if (entry->ifa_addr && entry->ifa_addr->sa_family == AF_INET)
            it->ipv4Addresses.push_back(
                Dotted(reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr));
    }
    return interfaces;
}

NetResult<std::string> LocalAddressToward(const std::string& host, std::uint16_t port) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (int status = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found); status != 0)
        return NetFailure<std::string>{"cannot resolve " + host + ": " + ::gai_strerror(status)};
    std::unique_ptr<addrinfo, void (*)(addrinfo*)> resolved(found, ::freeaddrinfo);

    SocketCloser socket{::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)};
    if (socket.fd < 0)
        return Failure("cannot create a datagram socket", errno);
    // Only the first resolved address is tried.
    if (::connect(socket.fd, resolved->ai_addr, resolved->ai_addrlen) != 0)
        return Failure("no route to " + host, errno);
    sockaddr_in local{};
    socklen_t length = sizeof local;
    if (::getsockname(socket.fd, reinterpret_cast<sockaddr*>(&local), &length) != 0)
        return Failure("cannot read the local endpoint", errno);
    return Dotted(local.sin_addr);
}

} // namespace orvane
