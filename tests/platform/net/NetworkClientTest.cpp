/*
 * Drives the network client through its manager and checks how it connects, what it sends and how
 * it copes with refusals, loss and bad input. The other end is a full server side, a raw peer that
 * records and sends single messages, or a bare ENet host. Most tests open the listening end first
 * to learn its port, let the client join, and then pump frames until a condition holds or a
 * watchdog runs out. Log captures show why something was refused.
 */
#include "platform/net/NetworkClient.h"

#include "LinkTestSupport.h"

#include <arpa/inet.h>
#include <enet/enet.h>
#include <gtest/gtest.h>

namespace orvane::testing {
namespace {

using namespace std::chrono_literals;

// Copies the encoded bytes out because the writer ends with this function. It serves the places
// where a frame is sent by hand or stored in a table.
Bytes Frame(const NetworkMessage& message) {
    NetworkWriter writer;
    MessageCodec::Encode(message, writer);
    return {writer.Data().begin(), writer.Data().end()};
}

// A port nobody listens on: taken from the system, then released.
std::uint16_t FreePort() {
    // Declared before the transport so that it is destroyed after it: the callback holds a pointer
    // to this peer. Port 0 lets the system choose, and the port is released when the transport
    // goes at the return.
    RawPeer placeholder;
    auto listening = EnetTransport::Listen({0x7F000001, 0}, {}, placeholder.Callback());
    EXPECT_TRUE(listening);
    return listening ? listening.Value()->LocalPort() : 0;
}

TEST(NetworkClientTest, StartClientIsRefusedWhileConnectingAndWhileConnected) {
    LinkSide server;
    LinkSide client;
    const std::uint16_t port = server.Serve();
    client.Join(port);
    log::Capture capture;
    // No frame has run since the join, so the client is still connecting here; the second attempt
    // below meets it connected.
    EXPECT_FALSE(client.manager->StartClient("enet://127.0.0.1:" + std::to_string(port)));
    EXPECT_TRUE(capture.Contains(log::Level::Warning, "the client is already connecting"));

    ASSERT_TRUE(PumpUntil({&server, &client}, [&] { return client.LocalPlayer() != nullptr; }));
    EXPECT_FALSE(client.manager->StartClient("enet://127.0.0.1:" + std::to_string(port)));
    EXPECT_TRUE(capture.Contains(log::Level::Warning, "the client is already connected"));
    // Gives a wrongly started second connection time to show up before the counts are checked.
    PumpFor({&server, &client}, 50ms);
    EXPECT_EQ(client.manager->connects, 1);
    EXPECT_EQ(server.manager->server().connectionCount(), 1u);
}

// The connect step marks the client ready, then asks for a player only with autoCreatePlayer on.
TEST(NetworkClientTest, TheConnectStepSendsReadyThenAddPlayerWhenAutomatic) {
    for (const bool automatic : {true, false}) {
        RawPeer server;
        auto listening = EnetTransport::Listen({0x7F000001, 0}, {}, server.Callback());
        ASSERT_TRUE(listening);
        server.transport = std::move(listening.Value());
        LinkSide client;
        // Set before joining, because the connect step reads it as soon as the connection stands.
        client.manager->autoCreatePlayer = automatic;
        client.Join(server.transport->LocalPort());
        // The connect itself is the first event and the ready message the second, which is all
        // that comes without autoCreatePlayer. The 50 ms after it let the add-player message
        // arrive, or an unexpected one show itself.
        ASSERT_TRUE(PumpUntil({&client}, [&] { return server.events.Items().size() >= 2; }));
        PumpFor({&client}, 50ms);
        const std::vector<NetworkMessage> expected =
            automatic ? std::vector<NetworkMessage>{ReadyMessage{}, AddPlayerMessage{}}
                      : std::vector<NetworkMessage>{ReadyMessage{}};
        // Compares the whole list, so a wrong order, a duplicate or an extra message fails as
        // well.
        EXPECT_EQ(server.Messages(), expected) << "autoCreatePlayer " << automatic;
        EXPECT_TRUE(client.manager->client().isReady());
    }
}

TEST(NetworkClientTest, AFailedConnectionAttemptEndsInTheDisconnectHook) {
    // With the default timeout of 3 s the attempt could outlast the 3 s watchdog below; 0.2 s
    // leaves ample room.
    LinkSide client(0.2);
    client.Join(FreePort());
    ASSERT_TRUE(PumpUntil(
        {&client}, [&] { return client.manager->disconnects == 1; }, 3s));
    EXPECT_EQ(client.manager->connects, 0);
    EXPECT_FALSE(client.manager->client().isActive());
    // The query by scene must agree with the client's own state once the attempt has failed.
    EXPECT_FALSE(NetworkClient::active(client.world.scene));
}

TEST(NetworkClientTest, UriThatIsNotALinkAddressIsRefused) {
    LinkSide client;
    log::Capture capture;
    EXPECT_FALSE(client.manager->StartClient("http://127.0.0.1:80/path"));
    EXPECT_FALSE(client.manager->client().isActive());
    EXPECT_EQ(capture.Count(log::Level::Error), 1u);
}

// The server is a raw ENet host that spawns the client's player and then vanishes without a word:
// only the transport's timeout can tell the client, which must then drop what it spawned.
TEST(NetworkClientTest, ASilentlyLostServerIsADisconnectWithinTheTimeoutAndRemovesThePlayers) {
    ASSERT_EQ(enet_initialize(), 0);
    // ENet takes the host in network byte order but the port in host order. Port 0 lets the system
    // choose, and the client then joins the port found in the created host.
    ENetAddress address{htonl(INADDR_LOOPBACK), 0};
    ENetHost* raw = enet_host_create(&address, 1, kChannelCount, 0, 0);
    ASSERT_NE(raw, nullptr);
    LinkSide client(0.3);
    client.Join(raw->address.port);

    ENetPeer* peer = nullptr;
    // Carries net id 7 and one component state of nine zero bytes, one for each bool of
    // TestPlayer. With both flags true the client takes the object as its local player, which the
    // wait below relies on.
    const Bytes spawn = Frame(SpawnMessage{"Player", 7, true, true, {Bytes(9, 0)}});
    // The raw host makes progress only while it is serviced, so the condition does that on each
    // round. A timeout of 0 keeps the call from blocking, and the client's frames go on between
    // rounds.
    ASSERT_TRUE(PumpUntil({&client}, [&] {
        ENetEvent event;
        while (enet_host_service(raw, &event, 0) > 0) {
            if (event.type == ENET_EVENT_TYPE_CONNECT) {
                peer = event.peer;
                enet_peer_send(peer, 0,
                               enet_packet_create(spawn.data(), spawn.size(), ENET_PACKET_FLAG_RELIABLE));
            } else if (event.type == ENET_EVENT_TYPE_RECEIVE) {
                // A received packet belongs to the receiver, whereas a packet sent successfully is
                // released by ENet.
                enet_packet_destroy(event.packet);
            }
        }
        return client.LocalPlayer() != nullptr;
    }));
    EXPECT_EQ(client.LocalPlayer()->gameObject().name(), "Player(Clone)");
    // Destroying the host closes its socket without telling the peer, which makes the loss silent.
    // A regular disconnect would notify the client and bypass the timeout under test.
    enet_host_destroy(raw);

    // The default timeout would take 3 s; the configured 300 ms ends well inside the watchdog.
    ASSERT_TRUE(PumpUntil(
        {&client}, [&] { return client.manager->disconnects == 1; }, 2s));
    EXPECT_TRUE(client.Players().empty());
    EXPECT_FALSE(client.manager->client().isActive());
}

// Whatever a server sends, the client logs what it cannot use, drops it, and carries on.
TEST(NetworkClientTest, HostileServerMessagesAreDroppedAndTheLinkGoesOn) {
    RawPeer server;
    auto listening = EnetTransport::Listen({0x7F000001, 0}, {}, server.Callback());
    ASSERT_TRUE(listening);
    server.transport = std::move(listening.Value());
    LinkSide client;
    client.Join(server.transport->LocalPort());
    ASSERT_TRUE(PumpUntil({&client}, [&] { return client.manager->client().isConnected(); }));
    // The client may see the connection before the server's event has been posted, so this waits
    // for the event that the next line reads.
    ASSERT_TRUE(server.events.WaitForCount(1));
    // A raw peer addresses the server connection by default. Acting as the server, it must send to
    // the connection id the transport gave this client.
    server.peer = server.events.Items()[0].connection;

    const std::int32_t heard = RemoteCalls::CallId("TestPlayer", "RpcHeard");
    const std::int32_t say = TestPlayer::CmdSayId();
    constexpr auto kWarning = log::Level::Warning;
    // Each row names one frame and a part of the one line it must log. Object 44 is never spawned,
    // yet the rows with call id 99 or with a wrong kind of call expect a complaint about the call,
    // so the call is checked before its target is looked up. The short state offers 3 of the 9
    // bytes a player needs.
    const struct {
        const char* name;
        Bytes frame;
        log::Level level;
        const char* logged;
    } cases[] = {
        {"malformed", {0x03, 0xFF}, kWarning, "malformed"},
        {"unknown template", Frame(SpawnMessage{"Nobody", 3, false, false, {}}), kWarning,
         "no such template"},
        {"net id 0", Frame(SpawnMessage{"Player", 0, false, false, {Bytes(9, 0)}}), kWarning, "net id 0"},
        {"component count", Frame(SpawnMessage{"Player", 3, false, false, {}}), kWarning, "component count"},
        {"short state", Frame(SpawnMessage{"Player", 3, false, false, {Bytes(3, 0)}}), kWarning, "needs"},
        {"state of nobody", Frame(StateChangeMessage{44, {{0, Bytes(9, 0)}}}), kWarning, "no such object"},
        {"destroy of nobody", Frame(DestroyMessage{44}), kWarning, "no such object"},
        {"call to nobody", Frame(ClientCallMessage{{44, 0, heard, Bytes{0x01, 0x00}}}), kWarning,
         "no such object"},
        {"unknown call", Frame(ClientCallMessage{{44, 0, 99, {}}}), kWarning, "unknown call id"},
        {"client call as a command", Frame(CommandMessage{{44, 0, heard, {}}}), kWarning,
         "it arrived as a command"},
        // A command reaching a client, whichever message carries it, gets its receiver's guard line.
        {"command to a client", Frame(CommandMessage{{44, 0, say, {}}}), log::Level::Error,
         "Command CmdSay called on client."},
        {"command as a client call", Frame(ClientCallMessage{{44, 0, say, {}}}), log::Level::Error,
         "Command CmdSay called on client."},
    };
    for (const auto& bad : cases) {
        // A fresh capture for each row keeps an earlier line from satisfying a later one, and lets
        // the count below demand exactly one line per bad frame.
        log::Capture capture;
        server.SendFrame(bad.frame);
        EXPECT_TRUE(PumpUntil({&client}, [&] { return capture.Contains(bad.level, bad.logged); }))
            << bad.name;
        EXPECT_EQ(capture.Count(log::Level::Warning) + capture.Count(log::Level::Error), 1u) << bad.name;
    }
    EXPECT_TRUE(client.Players().empty()) << "no half-made object stays behind";

    // Reuses net id 3 from the spawns refused above, so it also shows that they did not leave the
    // id occupied. The state sets flags 0 and 8.
    server.SendMessage(SpawnMessage{"Player", 3, false, false, {Bytes{1, 0, 0, 0, 0, 0, 0, 0, 1}}});
    // Component 5 does not exist and must be skipped without losing the entry behind it. In the
    // entry for component 0, the last nine bytes are the mask 2, lowest byte first, and the value
    // 1, so flag 1 alone is set to true. Flags 0 and 8 are not in the mask and must keep their
    // values from the spawn.
    server.SendMessage(StateChangeMessage{
        3, {{5, Bytes(17, 0)}, {0, Bytes{0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 1}}}});
    ASSERT_TRUE(
        PumpUntil({&client}, [&] { return client.Players().size() == 1 && client.Players()[0]->flags[1]; }));
    const TestPlayer& player = *client.Players()[0];
    EXPECT_TRUE(player.flags[0]);
    EXPECT_TRUE(player.flags[8]);
    EXPECT_FALSE(player.isLocalPlayer());
    EXPECT_TRUE(client.manager->client().isConnected());
}

} // namespace
} // namespace orvane::testing
