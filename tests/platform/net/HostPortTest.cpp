#include "platform/address/HostPort.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

using namespace std::string_literals;

// Which texts are a host with an optional port is tested with the headset addresses
// (DevicePortalAddressTest); here: what a parse gives, and that a refusal says what is wrong.
TEST(HostPortTest, GivesTheHostItsKindAndThePort) {
    struct Case {
        std::string text;
        HostPort expected;
    };
    const Case cases[] = {
        {"10.0.0.5", {"10.0.0.5", std::nullopt, HostPort::Kind::Ipv4}},
        {"10.0.0.5:7777", {"10.0.0.5", 7777, HostPort::Kind::Ipv4}},
        {"Controller-1.lan:1", {"Controller-1.lan", 1, HostPort::Kind::Name}},
        {"[fe80::1]:65535", {"fe80::1", 65535, HostPort::Kind::Ipv6}},
        {"[::1]", {"::1", std::nullopt, HostPort::Kind::Ipv6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        NetResult<HostPort> parsed = HostPort::Parse(c.text);
        ASSERT_TRUE(parsed) << parsed.Error();
        EXPECT_EQ(*parsed, c.expected);
        EXPECT_EQ(parsed->ToString(), c.text);
    }
}

TEST(HostPortTest, ARefusalNamesWhatIsWrong) {
    struct Case {
        std::string text;
        std::string reason;
    };
    const Case cases[] = {
        {"", "it is empty"},
        {"10.0.0.5/controller", "path"},
        {"10.0.0.5:7777/", "path"},
        {"controller?x=1", "query"},
        {"operator@10.0.0.5", "user information"},
        {"user:pw@10.0.0.5:7777", "user information"},
        {"enet://10.0.0.5:7777", "scheme"},
        {"10.0.0.5 :7777", "space"},
        {" 10.0.0.5", "space"},
        {"10.0.0.5\n", "control character"},
        {"10.0.0.5\0.7"s, "control character"},
        {"10.0.0.5:0", "the port 0 is out of range 1..65535"},
        {"10.0.0.5:65536", "the port 65536 is out of range 1..65535"},
        {"10.0.0.5:99999999999999999999", "out of range 1..65535"},
        {"10.0.0.5:", "the port '' is not a number"},
        {"10.0.0.5:-1", "the port '-1' is not a number"},
        {":7777", "no host"},
        {"10.0.0.256", "'10.0.0.256' is not an IPv4 address"},
        {"fe80::1", "more than one ':'"},
        {"[fe80::1", "no ']'"},
        {"[fe80::1]7777", "only a ':' and a port"},
        {"[10.0.0.5]", "is not an IPv6 address"},
        {"under_score", "not a host name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        NetResult<HostPort> parsed = HostPort::Parse(c.text);
        ASSERT_FALSE(parsed);
        EXPECT_NE(parsed.Error().find(c.reason), std::string::npos) << parsed.Error();
    }
}

} // namespace
} // namespace orvane
