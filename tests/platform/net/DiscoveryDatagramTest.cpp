#include "platform/net/DiscoveryDatagram.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::int64_t kHandshake = 0x0102030405060708;

TEST(DiscoveryDatagramTest, RequestIsTheHandshakeLittleEndian) {
    const Bytes request = DiscoveryDatagram::EncodeRequest({kHandshake});
    EXPECT_EQ(request, (Bytes{0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01}));
    EXPECT_TRUE(DiscoveryDatagram::ParseRequest(request, kHandshake));
}

TEST(DiscoveryDatagramTest, ReplyIsHandshakeAddressAndServerId) {
    const DiscoveryReply reply{kHandshake, "enet://a:1", -2};
    const Bytes bytes = DiscoveryDatagram::EncodeReply(reply);
    Bytes expected{0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01, 0x0B, 0x00};
    for (char c : std::string("enet://a:1"))
        expected.push_back(static_cast<std::uint8_t>(c));
    expected.insert(expected.end(), {0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    EXPECT_EQ(bytes, expected);

    NetResult<DiscoveryReply> parsed = DiscoveryDatagram::ParseReply(bytes, kHandshake);
    ASSERT_TRUE(parsed) << parsed.Error();
    EXPECT_EQ(parsed->uri, "enet://a:1");
    EXPECT_EQ(parsed->serverId, -2);
}

TEST(DiscoveryDatagramTest, RefusesMalformedDatagramsAndOtherHandshakes) {
    const Bytes request = DiscoveryDatagram::EncodeRequest({kHandshake});
    EXPECT_FALSE(DiscoveryDatagram::ParseRequest(request, kHandshake + 1));
    EXPECT_FALSE(DiscoveryDatagram::ParseRequest(Bytes(request.begin(), request.end() - 1), kHandshake));
    Bytes longer = request;
    longer.push_back(0);
    EXPECT_FALSE(DiscoveryDatagram::ParseRequest(longer, kHandshake));

    const Bytes reply = DiscoveryDatagram::EncodeReply({kHandshake, "enet://a:1", 3});
    EXPECT_FALSE(DiscoveryDatagram::ParseReply(reply, kHandshake + 1));
    EXPECT_FALSE(DiscoveryDatagram::ParseReply(Bytes(reply.begin(), reply.end() - 1), kHandshake));
    longer = reply;
    longer.push_back(0);
    EXPECT_FALSE(DiscoveryDatagram::ParseReply(longer, kHandshake));
    EXPECT_FALSE(DiscoveryDatagram::ParseReply(request, kHandshake)) << "a request is not a reply";

    Bytes absentAddress = request;
    absentAddress.insert(absentAddress.end(), {0x00, 0x00, 0, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_FALSE(DiscoveryDatagram::ParseReply(absentAddress, kHandshake));
}

} // namespace
} // namespace orvane
