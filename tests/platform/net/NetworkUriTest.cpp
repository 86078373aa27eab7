#include "platform/address/NetworkUri.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace orvane {
namespace {

TEST(NetworkUriTest, ParsesHostAndPort) {
    NetResult<NetworkUri> uri = NetworkUri::Parse("enet://192.168.1.20:7777");
    ASSERT_TRUE(uri) << uri.Error();
    EXPECT_EQ(uri->Host(), "192.168.1.20");
    EXPECT_EQ(uri->Port(), 7777);
    // The scheme is matched without regard to case and written back in lower case.
    EXPECT_EQ(NetworkUri::Parse("ENET://controller.local:1")->ToString(), "enet://controller.local:1");
}

TEST(NetworkUriTest, WithHostKeepsSchemeAndPort) {
    EXPECT_EQ(NetworkUri::Parse("enet://somewhere:7777")->WithHost("10.0.0.9").ToString(),
              "enet://10.0.0.9:7777");
}

TEST(NetworkUriTest, RefusesAnythingButHostAndPort) {
    // The ports 0 and 65536 lie just outside the valid range of 1 to 65535, and a sign is refused
    // even where the number would fit, as in +7. The bracketed IPv6 host is refused here but
    // accepted by ParseAdvertised below.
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

// A discovery reply's address: only the scheme and the port count, since the host is replaced by
// the reply's source. Controllers advertise their computer's name, whatever it holds, and .NET's
// Uri writes a "/" after the port.
TEST(NetworkUriTest, AnAdvertisedAddressKeepsItsPortAndTakesTheSourceAsHost) {
    struct Accepted {
        const char* advertised;
        const char* uri;
    };
    // The port follows the last colon before any path, query or fragment: fe80::1%eth0:7777 gives
    // 7777, and /lobby/1 is dropped. An empty host is fine, as it would be replaced anyway.
    const Accepted accepted[] = {
        {"enet://controller.local:7777", "enet://192.168.1.20:7777"},
        {"enet://ORVANE_PC:7777", "enet://192.168.1.20:7777"},
        {"enet://Controller PC:7777", "enet://192.168.1.20:7777"},
        {"enet://[::1]:7777", "enet://192.168.1.20:7777"},
        {"enet://fe80::1%eth0:7777", "enet://192.168.1.20:7777"},
        {"enet://user@host:7001", "enet://192.168.1.20:7001"},
        {"enet://:7777", "enet://192.168.1.20:7777"},
        {"ENET://Kontrollraum-PC:65535", "enet://192.168.1.20:65535"},
        {"enet://127.0.0.1:7777/", "enet://192.168.1.20:7777"},
        {"enet://ORVANE_PC:7777/lobby/1", "enet://192.168.1.20:7777"},
        {"enet://ORVANE_PC:7777?room=1", "enet://192.168.1.20:7777"},
        {"enet://ORVANE_PC:7777#top", "enet://192.168.1.20:7777"},
    };
    for (const Accepted& c : accepted) {
        const NetResult<NetworkUri> uri = NetworkUri::ParseAdvertised(c.advertised, "192.168.1.20");
        // On a refusal the error text is compared instead, so the failure message shows the
        // reason.
        EXPECT_EQ(uri ? uri->ToString() : uri.Error(), c.uri) << c.advertised;
    }

    struct Refused {
        const char* advertised;
        const char* why;
    };
    // A colon after the slash belongs to the path, so ORVANE_PC/:7777 has no port. In [::1] a
    // colon is present but no number follows the last one cleanly, so that is a bad port, not a
    // missing one. A trailing space is not trimmed.
    const Refused refused[] = {
        {"", "no scheme"},
        {"ORVANE_PC:7777", "no scheme"},
        {"enet:/ORVANE_PC:7777", "no scheme"},
        {"kcp://ORVANE_PC:7777", "unknown scheme"},
        {"enet://ORVANE_PC", "no port"},
        {"enet://ORVANE_PC/:7777", "no port"},
        {"enet://[::1]", "bad port"},
        {"enet://ORVANE_PC:", "bad port"},
        {"enet://ORVANE_PC:0", "bad port"},
        {"enet://ORVANE_PC:65536", "bad port"},
        {"enet://ORVANE_PC:77a", "bad port"},
        {"enet://ORVANE_PC:+7", "bad port"},
        {"enet://ORVANE_PC:7777 ", "bad port"},
    };
    for (const Refused& c : refused) {
        const NetResult<NetworkUri> uri = NetworkUri::ParseAdvertised(c.advertised, "192.168.1.20");
        // If a text is wrongly accepted, the result reads "accepted as ..." and does not match, so
        // the failure shows the address that came out.
        EXPECT_THAT(uri ? "accepted as " + uri->ToString() : uri.Error(), ::testing::HasSubstr(c.why))
            << c.advertised;
    }
}

} // namespace
} // namespace orvane
