/*
 * Checks that an address is accepted only as the enet scheme, a host and a port, and that it
 * prints back in a normal form.
 */
#include "platform/net/NetworkUri.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

TEST(NetworkUriTest, ParsesHostAndPort) {
    NetResult<NetworkUri> uri = NetworkUri::Parse("enet://192.168.1.20:7777");
    ASSERT_TRUE(uri) << uri.Error();
    EXPECT_EQ(uri->Host(), "192.168.1.20");
    EXPECT_EQ(uri->Port(), 7777);
    // The scheme is matched without regard to case and printed in lower case; 1 is the lowest port
    // accepted.
    EXPECT_EQ(NetworkUri::Parse("ENET://controller.local:1")->ToString(), "enet://controller.local:1");
}

TEST(NetworkUriTest, WithHostKeepsSchemeAndPort) {
    EXPECT_EQ(NetworkUri::Parse("enet://somewhere:7777")->WithHost("10.0.0.9").ToString(),
              "enet://10.0.0.9:7777");
}

TEST(NetworkUriTest, RefusesAnythingButHostAndPort) {
    // Each text breaks one rule: 65536, for instance, is one above the largest 16-bit port, and
    // signs are refused even before a digit.
    const char* refused[] = {
        "",
        "192.168.1.20:7777",
        "kcp://host:7777",
        "enet://host",
        "enet://:7777",
        "enet://host:0",
        "enet://host:65536",
        "enet://host:77a",
        "enet://host:-1",
        "enet://host:+7",
        "enet://user@host:7777",
        "enet://host:7777/path",
        "enet://ho st:7777",
        "enet://-host:7777",
        "enet://[::1]:7777",
    };
    for (const char* text : refused)
        EXPECT_FALSE(NetworkUri::Parse(text)) << text;
}

} // namespace
} // namespace orvane
