/*
 * Checks which addresses IPManager reports, with a made-up interface list for the filtering rules
 * and the machine's own interfaces and routing for the rest.
 */
#include "link/IPManager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace orvane {
namespace {

using Type = IPManager::InterfaceType;

// The loopback and the tunnel address drop out. Both eth0 addresses stay, in their own order,
// after that of wlan0.
TEST(IPManagerTest, AllIPsKeepsIpv4OfWifiAndEthernetInInterfaceOrder) {
    const std::vector<IPManager::NetworkInterface> interfaces = {
        {"lo", Type::Loopback, {"127.0.0.1"}},
        {"wlan0", Type::Wireless80211, {"192.168.1.20"}}, // its IPv6 address is never listed
        {"tun0", Type::Other, {"10.8.0.2"}},
        {"eth0", Type::Ethernet, {"10.0.0.5", "10.0.0.6"}},
    };
    EXPECT_THAT(IPManager::GetAllIPs(interfaces),
                ::testing::ElementsAre("192.168.1.20", "10.0.0.5", "10.0.0.6"));
}

// Relies on the loopback interface being called lo, as on Linux.
TEST(IPManagerTest, TheSystemsLoopbackInterfaceIsTypedAndSkipped) {
    const auto interfaces = IPManager::ListInterfaces();
    auto lo =
        std::find_if(interfaces.begin(), interfaces.end(), [](const auto& i) { return i.name == "lo"; });
    ASSERT_NE(lo, interfaces.end());
    EXPECT_EQ(lo->type, Type::Loopback);
    EXPECT_THAT(IPManager::GetAllIPs(), ::testing::Not(::testing::Contains("127.0.0.1")));
}

TEST(IPManagerTest, LocalAddressTowardALoopbackProbeIsTheLoopbackAddress) {
    EXPECT_EQ(IPManager::GetLocalIPAddress("127.0.0.1"), "127.0.0.1");
    EXPECT_EQ(IPManager::GetLocalIPAddress("127.45.0.9"), "127.0.0.1");
}

TEST(IPManagerTest, AnUnreachableOrUnknownProbeHostRaises) {
    // The .invalid domain is reserved and does not resolve; the second host has five parts, one
    // too many for IPv4.
    EXPECT_THROW(IPManager::GetLocalIPAddress("host.invalid"), std::runtime_error);
    EXPECT_THROW(IPManager::GetLocalIPAddress("0.0.0.0.0"), std::runtime_error);
}

} // namespace
} // namespace orvane
