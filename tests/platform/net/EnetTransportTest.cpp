/*
 * Runs EnetTransport over the loopback interface, with both ends living in the test process. A
 * callback copies what each transport reports into the inbox of a Peer, and the test thread waits
 * for a number of events before it reads any by index. The usual path is to listen on a port the
 * system picks, read that port back, connect to it and then send, disconnect or stop. A side's
 * first event is its connect, so whatever follows starts at index 1; an attempt that never
 * connects reports its disconnect at index 0.
 */
#include "platform/net/EnetTransport.h"

#include "Inbox.h"

#include <enet/enet.h>
#include <gtest/gtest.h>

namespace orvane {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

const Ipv4Endpoint kLoopbackAnyPort{0x7F000001, 0};

// The callback captures `this`, so a Peer must not move and must outlive the transport it is given
// to. The tests declare their Peers before the transports, and locals are destroyed in reverse
// order.
struct Peer {
    Inbox<TransportEvent> events;
    EnetTransport::EventCallback Callback() {
        return [this](TransportEvent event) { events.Post(std::move(event)); };
    }
    // Returns a copy because Items() itself yields a temporary copy of the list. An index that has
    // not arrived yet throws, so wait for index + 1 events first.
    TransportEvent At(std::size_t index) const { return events.Items().at(index); }
};

NetworkUri LoopbackUri(std::uint16_t port) {
    return *NetworkUri::Parse("enet://127.0.0.1:" + std::to_string(port));
}

TEST(EnetTransportTest, ConnectsAndCarriesReliableMessagesBothWaysInOrder) {
    Peer server;
    Peer client;
    auto listening = EnetTransport::Listen(kLoopbackAnyPort, {}, server.Callback());
    ASSERT_TRUE(listening) << listening.Error();
    auto connecting =
        EnetTransport::Connect(LoopbackUri(listening.Value()->LocalPort()), {}, client.Callback());
    ASSERT_TRUE(connecting) << connecting.Error();

    ASSERT_TRUE(server.events.WaitForCount(1));
    ASSERT_TRUE(client.events.WaitForCount(1));
    EXPECT_EQ(server.At(0).kind, TransportEventKind::Connected);
    EXPECT_EQ(client.At(0).kind, TransportEventKind::Connected);
    EXPECT_EQ(client.At(0).connection, EnetTransport::kServerConnection);
    // The server learns which id stands for this client only from the connect event, while the
    // client addresses its server by a constant.
    const ConnectionId clientId = server.At(0).connection;

    // Each payload is the message number, which fits one byte, and a mark for its direction: 0xC1
    // towards the server, 0x5E towards the client. A message that came back to its own sender
    // would fail the comparison.
    constexpr int kCount = 50;
    for (int i = 0; i < kCount; ++i) {
        connecting.Value()->Send(EnetTransport::kServerConnection, Channel::Reliable,
                                 Bytes{static_cast<std::uint8_t>(i), 0xC1});
        listening.Value()->Send(clientId, Channel::Reliable, Bytes{static_cast<std::uint8_t>(i), 0x5E});
    }
    // The connect event plus 50 messages makes 51 events.
    ASSERT_TRUE(server.events.WaitForCount(1 + kCount));
    ASSERT_TRUE(client.events.WaitForCount(1 + kCount));
    // Message i must sit at index 1 + i, so a lost, repeated or reordered message shows up as a
    // wrong first byte.
    for (int i = 0; i < kCount; ++i) {
        EXPECT_EQ(server.At(1 + i).kind, TransportEventKind::Received);
        EXPECT_EQ(server.At(1 + i).connection, clientId);
        EXPECT_EQ(server.At(1 + i).data, (Bytes{static_cast<std::uint8_t>(i), 0xC1}));
        EXPECT_EQ(client.At(1 + i).data, (Bytes{static_cast<std::uint8_t>(i), 0x5E}));
        EXPECT_EQ(client.At(1 + i).channel, Channel::Reliable);
    }
}

TEST(EnetTransportTest, UnreliableChannelDeliversOnChannelOne) {
    Peer server;
    Peer client;
    auto listening = EnetTransport::Listen(kLoopbackAnyPort, {}, server.Callback());
    ASSERT_TRUE(listening);
    auto connecting =
        EnetTransport::Connect(LoopbackUri(listening.Value()->LocalPort()), {}, client.Callback());
    ASSERT_TRUE(client.events.WaitForCount(1));
    connecting.Value()->Send(EnetTransport::kServerConnection, Channel::Unreliable, Bytes{0x70});
    // Two events cover both the server's own connect, which was not awaited separately, and the
    // message behind it at index 1.
    ASSERT_TRUE(server.events.WaitForCount(2));
    EXPECT_EQ(server.At(1).channel, Channel::Unreliable);
    EXPECT_EQ(server.At(1).data, Bytes{0x70});
}

TEST(EnetTransportTest, GracefulDisconnectReachesBothSides) {
    Peer server;
    Peer client;
    auto listening = EnetTransport::Listen(kLoopbackAnyPort, {}, server.Callback());
    ASSERT_TRUE(listening);
    auto connecting =
        EnetTransport::Connect(LoopbackUri(listening.Value()->LocalPort()), {}, client.Callback());
    ASSERT_TRUE(server.events.WaitForCount(1));
    ASSERT_TRUE(client.events.WaitForCount(1));
    // The side that asks for the disconnect gets the event as well, so both inboxes grow to two.
    listening.Value()->Disconnect(server.At(0).connection);
    ASSERT_TRUE(server.events.WaitForCount(2));
    ASSERT_TRUE(client.events.WaitForCount(2));
    EXPECT_EQ(server.At(1).kind, TransportEventKind::Disconnected);
    EXPECT_EQ(client.At(1).kind, TransportEventKind::Disconnected);
    // A send to the departed connection is dropped, not delivered to anyone.
    listening.Value()->Send(server.At(0).connection, Channel::Reliable, Bytes{1});
}

TEST(EnetTransportTest, StoppedClientIsSeenAsDisconnectedByTheServer) {
    Peer server;
    Peer client;
    auto listening = EnetTransport::Listen(kLoopbackAnyPort, {}, server.Callback());
    ASSERT_TRUE(listening);
    auto connecting =
        EnetTransport::Connect(LoopbackUri(listening.Value()->LocalPort()), {}, client.Callback());
    ASSERT_TRUE(server.events.WaitForCount(1));
    connecting.Value()->Stop();
    ASSERT_TRUE(server.events.WaitForCount(2));
    EXPECT_EQ(server.At(1).kind, TransportEventKind::Disconnected);
    // The single event is the connect. Stop reports nothing to its own side, unlike Disconnect,
    // which does.
    EXPECT_EQ(client.events.Items().size(), 1u) << "no event after Stop";
}

// A server that vanishes without a word: a raw ENet host, destroyed with its peer still connected,
// so nothing tells the client; only the timeout can.
TEST(EnetTransportTest, SilentlyLostServerIsADisconnectWithinTheTimeout) {
    // The raw host is created before any EnetTransport exists here, so the test initialises ENet
    // itself.
    ASSERT_EQ(enet_initialize(), 0);
    // ENet takes the host in network byte order, hence htonl, but the port in host byte order.
    ENetAddress address{htonl(INADDR_LOOPBACK), 0};
    ENetHost* raw = enet_host_create(&address, 1, kChannelCount, 0, 0);
    ASSERT_NE(raw, nullptr);
    Peer client;
    auto connecting =
        EnetTransport::Connect(LoopbackUri(raw->address.port), {.timeout = 300ms}, client.Callback());
    ASSERT_TRUE(connecting);
    ENetEvent event;
    bool connected = false;
    // A raw host makes progress only while it is serviced. Up to 250 rounds of 20 ms give the
    // handshake about 5 s.
    for (int i = 0; i < 250 && !connected; ++i)
        connected = enet_host_service(raw, &event, 20) > 0 && event.type == ENET_EVENT_TYPE_CONNECT;
    ASSERT_TRUE(connected);
    // The client must have seen its connect before the host goes; otherwise this would test a
    // failed attempt instead of a lost link.
    ASSERT_TRUE(client.events.WaitForCount(1));
    enet_host_destroy(raw);

    // The default timeout would take 3 s; the configured 300 ms must end well inside the watchdog.
    ASSERT_TRUE(client.events.WaitForCount(2, 2s));
    EXPECT_EQ(client.At(1).kind, TransportEventKind::Disconnected);
}

TEST(EnetTransportTest, ConnectingToNobodyFailsAsADisconnect) {
    // Take a free port and release it, so nothing listens there.
    std::uint16_t port = 0;
    {
        // Leaving this block destroys the transport first and then its Peer, which frees the port
        // before the client tries it.
        Peer placeholder;
        auto listening = EnetTransport::Listen(kLoopbackAnyPort, {}, placeholder.Callback());
        ASSERT_TRUE(listening);
        port = listening.Value()->LocalPort();
    }
    Peer client;
    auto connecting = EnetTransport::Connect(LoopbackUri(port), {.timeout = 200ms}, client.Callback());
    // The failed attempt arrives as an event, and as the first one: no connect comes before it.
    ASSERT_TRUE(client.events.WaitForCount(1));
    EXPECT_EQ(client.At(0).kind, TransportEventKind::Disconnected);
}

TEST(EnetTransportTest, ListeningOnATakenPortFails) {
    Peer first;
    auto listening = EnetTransport::Listen(kLoopbackAnyPort, {}, first.Callback());
    ASSERT_TRUE(listening);
    Peer second;
    // The first listener is still alive and holds the port, so the failure comes back from Listen
    // itself and not as an event.
    auto again = EnetTransport::Listen(Ipv4Endpoint{0x7F000001, listening.Value()->LocalPort()}, {},
                                       second.Callback());
    EXPECT_FALSE(again);
}

} // namespace
} // namespace orvane
