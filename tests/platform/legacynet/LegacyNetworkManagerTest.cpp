#include "platform/legacynet/LegacyNetworkManager.h"

#include "LegacyTestSupport.h"
#include "platform/device/Log.h"
#include "platform/legacynet/LegacyNetworkBehaviour.h"
#include "platform/legacynet/LegacyNetworkIdentity.h"
#include "platform/legacynet/LegacyReader.h"
#include "platform/net/UdpSocket.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace orvane {
namespace {

using testing::ManualWorld;
using testing::PumpUntil;

constexpr std::uint32_t kNetId = 300; // two bytes packed

// A networked class with one call each way, which records what reaches it.
class Probe : public LegacyNetworkBehaviour {
public:
    // The ids are hashes of class, kind and call name, so both sides arrive at the same numbers
    // without exchanging them.
    static inline const std::int32_t kCmdPing = LegacyCallId::Of("Probe", LegacyCallKind::Command, "CmdPing");
    static inline const std::int32_t kRpcPong =
        LegacyCallId::Of("Probe", LegacyCallKind::ClientCall, "RpcPong");

    std::vector<std::string> received;
    // Connection of the sender for each entry of received, at the same index.
    std::vector<ConnectionId> senders;

    Probe() {
        // The call registry is shared by the whole process while every Side constructs a Probe, so
        // a static local makes the registration run once.
        static const bool registered = [] {
            const auto record = [](const LegacyInvocation& invocation) {
                // The handler belongs to no instance; the invocation says which Probe is meant.
                // For an object that does not exist this step fails, which ends up in the log as a
                // null reference.
                Probe& probe = TargetOf<Probe>(invocation);
                // Reading comes before recording, so arguments that end early throw here and leave
                // both lists untouched.
                probe.received.push_back(invocation.arguments.ReadString());
                probe.senders.push_back(invocation.sender);
            };
            LegacyRemoteCalls::Shared().Register(LegacyCallKind::Command, "Probe", "CmdPing", kCmdPing,
                                                 record);
            LegacyRemoteCalls::Shared().Register(LegacyCallKind::ClientCall, "Probe", "RpcPong", kRpcPong,
                                                 record);
            return true;
        }();
        (void)registered;
    }

    void CmdPing(std::string_view text) {
        SendCommand(kCmdPing, "CmdPing", 0, [&](LegacyWriter& w) { w.WriteString(text); });
    }
    void RpcPong(std::string_view text) {
        SendClientCall(kRpcPong, "RpcPong", 0, [&](LegacyWriter& w) { w.WriteString(text); });
    }
};

class RecordingManager : public LegacyNetworkManager {
public:
    std::vector<std::string> hooks;
    std::vector<ConnectionId> serverConnections;

    void OnClientConnect(const LegacyConnection& connection) override {
        LegacyNetworkManager::OnClientConnect(connection);
        hooks.push_back("ClientConnect " + connection.address);
    }
    void OnClientDisconnect(const LegacyConnection& connection) override {
        // The base runs first, so the recorded word tells the state after its handling. The tests
        // rely on reading "stopped" here, which means a hook may start the client again.
        LegacyNetworkManager::OnClientDisconnect(connection);
        hooks.push_back(std::string("ClientDisconnect ") + (isClientActive() ? "active" : "stopped"));
    }
    void OnServerConnect(const LegacyConnection& connection) override {
        serverConnections.push_back(connection.id);
    }
};

// One side of a link: a world with a manager and one networked object carrying a Probe.
struct Side {
    // The world's scene owns the three objects below, so the pointers are valid for the life of
    // the Side.
    ManualWorld world;
    RecordingManager* manager;
    LegacyNetworkIdentity* identity;
    Probe* probe;

    Side() {
        manager = &world.scene.CreateGameObject("LegacyNet").AddComponent<RecordingManager>();
        manager->mainThreadQueue = &world.queue;
        // For a server, 0 means a port picked by the system. A client's port is overwritten before
        // it starts.
        manager->networkPort = 0;
        // Short enough for a lost link to be noticed well within the five seconds PumpUntil waits
        // by default.
        manager->timeoutSeconds = 1.0;
        GameObject& object = world.scene.CreateGameObject("Synced");
        identity = &object.AddComponent<LegacyNetworkIdentity>();
        identity->netId = kNetId;
        probe = &object.AddComponent<Probe>();
    }
    // The body of a destructor runs before the members are destroyed, so the sockets stop while
    // the world and its queue still exist.
    ~Side() { testing::StopLegacyNetworking(world.scene); }
};

class LegacyLinkTest : public ::testing::Test {
protected:
    void Connect() {
        ASSERT_TRUE(server.manager->StartServer());
        // The server has to be started first, because its port is unknown until then.
        client.manager->networkPort = server.manager->serverPort();
        ASSERT_TRUE(client.manager->StartClient());
        ASSERT_TRUE(Pump([&] {
            // The two ends learn of the link at different moments. Waiting for both lets the tests
            // use serverConnections[0] right after Connect.
            return client.manager->isClientConnected() && server.manager->serverConnections.size() == 1;
        }));
    }
    // Both worlds must be stepped, since a call leaves one and is handled in the other.
    bool Pump(const std::function<bool()>& done) { return PumpUntil({&server.world, &client.world}, done); }

    // Declared before the sides and so destroyed after them, which lets it take in what they log
    // while shutting down.
    log::Capture capture;
    Side server;
    Side client;
};

TEST_F(LegacyLinkTest, ClientAndServerExchangeACallEachWay) {
    Connect();
    EXPECT_THAT(client.manager->hooks, ::testing::ElementsAre("ClientConnect 127.0.0.1:" +
                                                              std::to_string(client.manager->networkPort)));

    server.probe->RpcPong("from the server");
    ASSERT_TRUE(Pump([&] { return !client.probe->received.empty(); }));
    EXPECT_THAT(client.probe->received, ::testing::ElementsAre("from the server"));

    const ConnectionId connection = server.manager->serverConnections[0];
    // Authority is kept separately on each end: the server stores which connection may command the
    // object, the client a flag that it may send. The command gets through when both are set.
    server.identity->clientAuthority = connection;
    client.identity->hasAuthority = true;
    client.probe->CmdPing("from the client");
    ASSERT_TRUE(Pump([&] { return !server.probe->received.empty(); }));
    EXPECT_THAT(server.probe->received, ::testing::ElementsAre("from the client"));
    EXPECT_THAT(server.probe->senders, ::testing::ElementsAre(connection));
    EXPECT_EQ(capture.Count(log::Level::Warning) + capture.Count(log::Level::Error), 0u);
}

TEST_F(LegacyLinkTest, CommandsNeedAuthorityOnBothSides) {
    Connect();
    // Without its own flag the client refuses before sending, so the warning is there at once and
    // no pumping is needed.
    client.probe->CmdPing("not mine");
    EXPECT_TRUE(
        capture.Contains(log::Level::Warning, "Legacy command CmdPing not sent: object 300 is neither"));

    // The client claims authority that the server never gave.
    client.identity->hasAuthority = true;
    client.probe->CmdPing("claimed");
    // This time the command does travel, and the server drops it when it arrives.
    ASSERT_TRUE(
        Pump([&] { return capture.Contains(log::Level::Warning, "has no authority over the object"); }));
    EXPECT_TRUE(server.probe->received.empty());
}

TEST_F(LegacyLinkTest, CallsForUnknownObjectsIdsOrSidesAreDropped) {
    Connect();
    const auto sendRaw = [&](LegacyMessage message) {
        LegacyWriter writer;
        LegacyMessageCodec::Encode(message, writer);
        server.manager->SendClientCall("raw", 0, writer.Data());
    };
    sendRaw({LegacyMessageType::ClientCall, static_cast<std::uint32_t>(Probe::kRpcPong), 77, {0x00, 0x00}});
    sendRaw({LegacyMessageType::ClientCall, 12345, kNetId, {}});
    // A command reaching the client, in either kind of message: the receivers' guard line.
    sendRaw(
        {LegacyMessageType::ClientCall, static_cast<std::uint32_t>(Probe::kCmdPing), kNetId, {0x00, 0x00}});
    sendRaw({LegacyMessageType::Command, static_cast<std::uint32_t>(Probe::kCmdPing), kNetId, {0x00, 0x00}});
    // A client call in a command's message.
    sendRaw({LegacyMessageType::Command, static_cast<std::uint32_t>(Probe::kRpcPong), kNetId, {0x00, 0x00}});
    // Arguments that end early: the receiver's read fails and is logged.
    sendRaw(
        {LegacyMessageType::ClientCall, static_cast<std::uint32_t>(Probe::kRpcPong), kNetId, {0x05, 0x00}});
    ASSERT_TRUE(
        Pump([&] { return capture.Count(log::Level::Warning) + capture.Count(log::Level::Error) >= 6; }));

    EXPECT_THAT(
        capture.Lines(log::Level::Error),
        ::testing::ElementsAre(
            ::testing::HasSubstr("Legacy call RpcPong for object 77 failed: null reference"),
            "Command CmdPing called on client.", "Command CmdPing called on client.",
            ::testing::HasSubstr("Legacy call RpcPong on object 300 failed: legacy message ends early")));
    EXPECT_THAT(
        capture.Lines(log::Level::Warning),
        ::testing::ElementsAre(::testing::HasSubstr("Legacy call id 12345 for object 300 is not registered"),
                               ::testing::HasSubstr("Legacy call RpcPong arrived as a command")));
    EXPECT_TRUE(client.probe->received.empty());

    // The link survives every refusal.
    server.probe->RpcPong("still here");
    ASSERT_TRUE(Pump([&] { return !client.probe->received.empty(); }));
}

TEST_F(LegacyLinkTest, AClientCallReachingTheServerIsAnsweredWithTheGuardLine) {
    Connect();
    server.identity->clientAuthority = server.manager->serverConnections[0];
    client.identity->hasAuthority = true;
    for (const LegacyMessageType type : {LegacyMessageType::ClientCall, LegacyMessageType::Command}) {
        LegacyWriter writer;
        LegacyMessageCodec::Encode({type, static_cast<std::uint32_t>(Probe::kRpcPong), kNetId, {0x00, 0x00}},
                                   writer);
        client.manager->SendCommand(*client.identity, "raw", 0, writer.Data());
    }
    ASSERT_TRUE(Pump([&] { return capture.Count(log::Level::Error) >= 2; }));
    EXPECT_THAT(capture.Lines(log::Level::Error),
                ::testing::ElementsAre("RPC RpcPong called on server.", "RPC RpcPong called on server."));
    EXPECT_EQ(capture.Count(log::Level::Warning), 0u);
    EXPECT_TRUE(server.probe->received.empty());
}

TEST_F(LegacyLinkTest, ALostLinkStopsTheClientSoItCanStartAgain) {
    Connect();
    // A second start while the client is active is refused with a warning and leaves the running
    // link alone.
    EXPECT_FALSE(client.manager->StartClient());
    EXPECT_TRUE(capture.Contains(log::Level::Warning, "a client is already connecting or connected"));

    server.manager->StopServer();
    // The first hook is the connect from Connect(), the second the disconnect.
    ASSERT_TRUE(Pump([&] { return client.manager->hooks.size() == 2; }));
    EXPECT_EQ(client.manager->hooks[1], "ClientDisconnect stopped");
    EXPECT_FALSE(client.manager->isClientActive());

    ASSERT_TRUE(server.manager->StartServer());
    // The server's own setting is still 0, so the restart may bring another port, which has to be
    // read again. Connect() cannot be used here: it waits for exactly one recorded server
    // connection, and the first one is still in the list.
    client.manager->networkPort = server.manager->serverPort();
    ASSERT_TRUE(client.manager->StartClient());
    ASSERT_TRUE(Pump([&] { return client.manager->isClientConnected(); }));
}

TEST(LegacyNetworkManagerTest, AFailedAttemptEndsInTheDisconnectHook) {
    // A bound datagram socket that never answers stands for a host without a server.
    auto silent = UdpSocket::Open(Ipv4Endpoint{0x7F000001, 0}, [](UdpDatagram) {});
    // The socket is held until the test ends, so its port stays bound and the attempt has to run
    // into the timeout.
    ASSERT_TRUE(silent) << silent.Error();
    Side client;
    client.manager->timeoutSeconds = 0.3;
    client.manager->networkPort = silent.Value()->LocalEndpoint().port;
    ASSERT_TRUE(client.manager->StartClient());
    ASSERT_TRUE(PumpUntil({&client.world}, [&] { return !client.manager->hooks.empty(); }));
    // The connect hook must not appear, as no link ever came about.
    EXPECT_THAT(client.manager->hooks, ::testing::ElementsAre("ClientDisconnect stopped"));
}

TEST(LegacyNetworkManagerTest, RefusesAnAddressThatIsNoHost) {
    log::Capture capture;
    Side client;
    client.manager->networkAddress = "user@host/path";
    // A usable port, so that the address is what gets refused.
    client.manager->networkPort = 7778;
    EXPECT_FALSE(client.manager->StartClient());
    EXPECT_TRUE(capture.Contains(log::Level::Error, "is not a server address"));
}

} // namespace
} // namespace orvane
