/*
 * Tests UdpSocket with real datagrams on loopback: a full discovery exchange, a bind that must
 * fail, and stopping while idle. Each Endpoint opens a socket and collects what it receives in an
 * inbox, which the tests wait on before reading it.
 */
#include "platform/net/UdpSocket.h"

#include "Inbox.h"
#include "platform/address/NetworkUri.h"
#include "platform/net/DiscoveryDatagram.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::int64_t kHandshake = 0x5EED;
// Address 0 binds to every local address, and port 0 takes any free port, so tests running side by
// side do not collide.
const Ipv4Endpoint kAnyAddressAnyPort{0, 0};

struct Endpoint {
    // Destroyed after socket, since the receive callback posts into it.
    Inbox<UdpDatagram> received;
    std::unique_ptr<UdpSocket> socket;

    // If opening fails, socket stays null and the expectation is only recorded, so the tests
    // assert on socket before they use it.
    explicit Endpoint(Ipv4Endpoint local) {
        auto opened =
            UdpSocket::Open(local, [this](UdpDatagram datagram) { received.Post(std::move(datagram)); });
        EXPECT_TRUE(opened) << opened.Error();
        if (opened)
            socket = std::move(opened.Value());
    }
};

Ipv4Endpoint LoopbackBroadcast(std::uint16_t port) {
    return *Ipv4Endpoint::Parse("127.255.255.255", port);
}

TEST(UdpSocketTest, DiscoveryRequestAndReplyOverTheLoopbackBroadcast) {
    Endpoint server(kAnyAddressAnyPort);
    Endpoint client(kAnyAddressAnyPort);
    ASSERT_TRUE(server.socket && client.socket);

    ASSERT_TRUE(client.socket->SendTo(LoopbackBroadcast(server.socket->LocalEndpoint().port),
                                      DiscoveryDatagram::EncodeRequest({kHandshake})));
    ASSERT_TRUE(server.received.WaitForCount(1));
    const UdpDatagram request = server.received.Items()[0];
    // Only the port is compared: the client is bound to every address, so its local endpoint does
    // not tell which address the request was sent from.
    EXPECT_EQ(request.source.port, client.socket->LocalEndpoint().port);
    ASSERT_TRUE(DiscoveryDatagram::ParseRequest(request.data, kHandshake));

    // One reply from a server of another installation, then the right one.
    const std::string advertised = "enet://controller.example:7777";
    ASSERT_TRUE(server.socket->SendTo(request.source,
                                      DiscoveryDatagram::EncodeReply({kHandshake + 1, advertised, 1})));
    ASSERT_TRUE(
        server.socket->SendTo(request.source, DiscoveryDatagram::EncodeReply({kHandshake, advertised, 2})));
    ASSERT_TRUE(client.received.WaitForCount(2));

    const std::vector<UdpDatagram> replies = client.received.Items();
    // Taking the replies by index relies on their arriving in the order sent, which holds here as
    // one socket sends both over loopback.
    EXPECT_FALSE(DiscoveryDatagram::ParseReply(replies[0].data, kHandshake));
    NetResult<DiscoveryReply> accepted = DiscoveryDatagram::ParseReply(replies[1].data, kHandshake);
    ASSERT_TRUE(accepted) << accepted.Error();
    EXPECT_EQ(accepted->serverId, 2);
    // The port comes from the advertised text and the host from the datagram's source.
    EXPECT_EQ(NetworkUri::ParseAdvertised(accepted->uri, replies[1].source.AddressText())->ToString(),
              "enet://127.0.0.1:7777");
}

TEST(UdpSocketTest, BindingATakenPortFailsWithTheReason) {
    Endpoint first(kAnyAddressAnyPort);
    ASSERT_TRUE(first.socket);
    // Asks for exactly the endpoint the first socket holds. The failure has to come back as a
    // result with its reason.
    auto second = UdpSocket::Open(first.socket->LocalEndpoint(), [](UdpDatagram) {});
    ASSERT_FALSE(second);
    EXPECT_NE(second.Error().find("cannot bind"), std::string::npos) << second.Error();
}

TEST(UdpSocketTest, StopReturnsWhileNothingArrives) {
    Endpoint idle(kAnyAddressAnyPort);
    ASSERT_TRUE(idle.socket);
    // Stop has to return although no datagram comes to wake the receiver. The second call checks
    // that stopping again does no harm, and the endpoint is then destroyed with its socket already
    // stopped.
    idle.socket->Stop();
    idle.socket->Stop();
}

} // namespace
} // namespace orvane
