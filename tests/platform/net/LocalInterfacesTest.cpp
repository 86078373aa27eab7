/*
 * Checks the listing of network interfaces and the choice of a local address against the loopback
 * interface, and that a bad host gives an error text instead of an address.
 */
#include "platform/net/LocalInterfaces.h"

#include <algorithm>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace orvane {
namespace {

TEST(LocalInterfacesTest, TheSystemsLoopbackIsListedTypedWithItsAddress) {
    const auto interfaces = ListNetworkInterfaces();
    ASSERT_TRUE(interfaces) << interfaces.Error();
    auto lo =
        std::find_if(interfaces->begin(), interfaces->end(), [](const auto& i) { return i.name == "lo"; });
    ASSERT_NE(lo, interfaces->end());
    EXPECT_EQ(lo->type, InterfaceType::Loopback);
    EXPECT_THAT(lo->ipv4Addresses, ::testing::Contains("127.0.0.1"));
}

TEST(LocalInterfacesTest, TheAddressTowardALoopbackHostIsTheLoopbackAddress) {
    for (const char* host : {"127.0.0.1", "127.45.0.9", "localhost"}) {
        const auto address = LocalAddressToward(host, 65530);
        ASSERT_TRUE(address) << host << ": " << address.Error();
        EXPECT_EQ(*address, "127.0.0.1") << host;
    }
}

TEST(LocalInterfacesTest, AnUnknownOrMalformedHostIsRefusedWithTheReason) {
    // The top-level name "invalid" is reserved and never resolves, and the second host has five
    // parts instead of four.
    for (const char* host : {"host.invalid", "0.0.0.0.0", ""}) {
        const auto address = LocalAddressToward(host, 65530);
        ASSERT_FALSE(address) << host;
        EXPECT_FALSE(address.Error().empty());
    }
}

} // namespace
} // namespace orvane
