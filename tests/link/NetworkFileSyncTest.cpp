#include "link/NetworkFileSync.h"

#include "platform/device/Log.h"
#include "platform/legacynet/LegacyNetworkIdentity.h"
#include "platform/legacynet/LegacyNetworkManager.h"
#include "platform/legacynet/LegacyReader.h"
#include "platform/legacynet/LegacyScriptTable.h"
#include "platform/legacynet/LegacyWriteError.h"
#include "platform/net/Inbox.h"
#include "platform/runtime/RuntimeTestSupport.h"

#include <chrono>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <thread>

namespace orvane {
namespace {

using testing::ManualWorld;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t kNetId = 240; // one byte packed

bool PumpUntil(std::initializer_list<ManualWorld*> worlds, const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
        for (ManualWorld* world : worlds)
            world->Frame();
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

// A scene with a legacy manager and the object that carries NetworkFileSync.
struct Side {
    ManualWorld world;
    LegacyNetworkManager* manager;
    LegacyNetworkIdentity* identity;
    NetworkFileSync* fileSync;

    Side() {
        manager = &world.scene.CreateGameObject("LegacyNet").AddComponent<LegacyNetworkManager>();
        manager->mainThreadQueue = &world.queue;
        manager->networkPort = 0;
        GameObject& object = world.scene.CreateGameObject("FileSync");
        identity = &object.AddComponent<LegacyNetworkIdentity>();
        identity->netId = kNetId;
        fileSync = &object.AddComponent<NetworkFileSync>();
    }
    // The world frees its queue before its scene: no transport thread may outlive the queue.
    ~Side() {
        manager->StopClient();
        manager->StopServer();
    }
};

struct CallCase {
    const char* name;
    LegacyCallKind kind;
    std::int32_t id;
};

TEST(NetworkFileSyncTest, EveryIdFollowsTheRuleAndIsRegisteredWithItsKind) {
    NetworkFileSync::RegisterCalls();
    const CallCase calls[] = {
        {"RpcHoloStartSync", LegacyCallKind::ClientCall, 172905912},
        {"RpcHoloFileSharing", LegacyCallKind::ClientCall, 178534555},
        {"RpcFileSharingMessage", LegacyCallKind::ClientCall, 1829117442},
        {"RpcUpdateControllerSynced", LegacyCallKind::ClientCall, 1057483386},
        {"RpcReceiveFiles", LegacyCallKind::ClientCall, 2128632687},
        {"CmdHideProgressDialog", LegacyCallKind::Command, 1814902588},
        {"CmdFileSharingMessage", LegacyCallKind::Command, 1580008364},
        {"CmdHoloFileSharing", LegacyCallKind::Command, 1437418289},
        {"CmdFilesReceived", LegacyCallKind::Command, 1341353683},
    };
    for (const CallCase& call : calls) {
        EXPECT_EQ(LegacyCallId::Of("NetworkFileSync", call.kind, call.name), call.id) << call.name;
        const LegacyRemoteCall* registered = LegacyRemoteCalls::Shared().Find(call.id);
        ASSERT_NE(registered, nullptr) << call.name;
        EXPECT_EQ(registered->callName, call.name);
        EXPECT_EQ(registered->className, "NetworkFileSync");
        EXPECT_EQ(registered->kind, call.kind);
    }
    EXPECT_EQ(LegacyScriptTable::Shared().ChannelOf("NetworkFileSync"), std::optional<std::uint8_t>(0));
}

TEST(NetworkFileSyncTest, SendersRefuseTheWrongSideWithTheirTexts) {
    log::Capture capture;
    Side lone; // neither client nor server active
    NetworkFileSync& f = *lone.fileSync;
    f.Send<"RpcHoloStartSync">("10.0.0.2");
    f.Send<"RpcHoloFileSharing">("m", std::nullopt);
    f.Send<"RpcFileSharingMessage">("m", std::nullopt);
    f.Send<"RpcUpdateControllerSynced">(true);
    f.Send<"RpcReceiveFiles">(std::nullopt, "10.0.0.2", 1);
    f.Send<"CmdHideProgressDialog">();
    f.Send<"CmdFileSharingMessage">("m", std::nullopt);
    f.Send<"CmdHoloFileSharing">("m", std::nullopt);
    f.Send<"CmdFilesReceived">(true);
    EXPECT_THAT(capture.Lines(log::Level::Error),
                ::testing::ElementsAre("RPC Function RpcHoloStartSync called on client.",
                                       "RPC Function RpcHoloFileSharing called on client.",
                                       "RPC Function RpcFileSharingMessage called on client.",
                                       "RPC Function RpcUpdateControllerSynced called on client.",
                                       "RPC Function RpcReceiveFiles called on client.",
                                       "Command function CmdHideProgressDialog called on server.",
                                       "Command function CmdFileSharingMessage called on server.",
                                       "Command function CmdHoloFileSharing called on server.",
                                       "Command function CmdFilesReceived called on server."));
}

TEST(NetworkFileSyncTest, AHostRunsACommandInPlaceOfSendingIt) {
    log::Capture capture;
    Side host;
    ASSERT_TRUE(host.manager->StartServer());
    host.manager->networkPort = host.manager->serverPort();
    ASSERT_TRUE(host.manager->StartClient());
    host.identity->hasAuthority = true;
    // Not yet connected: a send would be refused with a warning; the host sends nothing at all.
    host.fileSync->Send<"CmdFilesReceived">(true);
    host.fileSync->Send<"CmdHideProgressDialog">();
    EXPECT_EQ(capture.Count(log::Level::Warning) + capture.Count(log::Level::Error), 0u);
}

TEST(NetworkFileSyncTest, ReceiversRefuseTheWrongSideBeforeReadingAnything) {
    log::Capture capture;
    Side lone;
    const Bytes arguments = {0x00, 0x00};
    for (std::int32_t id : {2128632687, 1341353683}) { // RpcReceiveFiles, CmdFilesReceived
        const LegacyRemoteCall* call = LegacyRemoteCalls::Shared().Find(id);
        ASSERT_NE(call, nullptr);
        LegacyReader reader(arguments);
        call->receiver(LegacyInvocation{*call, lone.fileSync->gameObject(), reader, *lone.manager});
        EXPECT_EQ(reader.Position(), 0u);
    }
    EXPECT_THAT(capture.Lines(log::Level::Error),
                ::testing::ElementsAre("RPC RpcReceiveFiles called on server.",
                                       "Command CmdFilesReceived called on client."));
}

TEST(NetworkFileSyncTest, SendersRaiseTheLayersErrorForWhatTheWireCannotCarry) {
    Side server;
    ASSERT_TRUE(server.manager->StartServer());
    try {
        server.fileSync->Send<"RpcHoloStartSync">(std::string(32768, 'x'));
        ADD_FAILURE() << "no error";
    } catch (const LegacyWriteError& error) {
        EXPECT_STREQ(error.what(), "Serialize(string) too long: 32768");
    }
    const std::vector<std::string> tooMany(65536);
    EXPECT_THROW(server.fileSync->Send<"RpcReceiveFiles">(tooMany, "10.0.0.2", 1), LegacyWriteError);
}

// A raw transport client sees the server's bytes exactly as a controller's peer would.
TEST(NetworkFileSyncTest, ClientCallsGoOutInTheLegacyLayout) {
    Side server;
    ASSERT_TRUE(server.manager->StartServer());
    Inbox<TransportEvent> received;
    auto peer = EnetTransport::Connect(
        *NetworkUri::Parse("enet://127.0.0.1:" + std::to_string(server.manager->serverPort())), {},
        [&](TransportEvent event) { received.Post(std::move(event)); });
    ASSERT_TRUE(peer) << peer.Error();
    ASSERT_TRUE(PumpUntil({&server.world}, [&] { return server.manager->serverConnectionCount() == 1; }));

    server.fileSync->Send<"RpcReceiveFiles">(std::nullopt, "10.0.0.2", 0);
    server.fileSync->Send<"RpcHoloStartSync">(std::nullopt);
    // Connected, the script table, and the two calls.
    ASSERT_TRUE(received.WaitForCount(4));
    const std::vector<TransportEvent> events = received.Items();
    const Bytes receiveFiles = {0x13, 0x00, 0x02, 0x00,            // length 19, client call
                                251,  0x6F, 0x5B, 0xE0, 0x7E, 240, // id 2128632687, net id 240
                                0x00, 0x00,                        // an absent list: count 0
                                0x08, 0x00, '1',  '0',  '.',  '0',
                                '.',  '0',  '.',  '2',  0x00}; // port 0 in one byte
    EXPECT_EQ(events[2].data, receiveFiles);
    const Bytes holoStartSync = {0x08, 0x00, 0x02, 0x00, 251, 0xB8, 0x55, 0x4E, 0x0A, 240, 0x00, 0x00};
    EXPECT_EQ(events[3].data, holoStartSync);
}

// Marks the end of a burst of calls: the channel is ordered, so when it arrives the rest did.
class Sentinel : public LegacyNetworkBehaviour {
public:
    static inline const std::int32_t kRpcDone =
        LegacyCallId::Of("Sentinel", LegacyCallKind::ClientCall, "RpcDone");
    int done = 0;

    Sentinel() {
        static const bool registered = [] {
            LegacyRemoteCalls::Shared().Register(
                LegacyCallKind::ClientCall, "Sentinel", "RpcDone", kRpcDone,
                [](const LegacyInvocation& i) { ++TargetOf<Sentinel>(i).done; });
            return true;
        }();
        (void)registered;
    }
    void RpcDone() {
        SendClientCall(kRpcDone, "RpcDone", 0, [](LegacyWriter&) {});
    }
};

class FileSyncLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.manager->StartServer());
        client.manager->networkPort = server.manager->serverPort();
        ASSERT_TRUE(client.manager->StartClient());
        ASSERT_TRUE(PumpUntil({&server.world, &client.world}, [&] {
            return client.manager->isClientConnected() && server.manager->serverConnectionCount() == 1;
        }));
    }
    bool PumpUntilDone(Sentinel& sentinel) {
        return PumpUntil({&server.world, &client.world}, [&] { return sentinel.done > 0; });
    }

    log::Capture capture;
    Side server;
    Side client;
};

TEST_F(FileSyncLinkTest, TheFiveClientCallsAreReadAndChangeNothing) {
    Sentinel& serverSentinel = server.fileSync->gameObject().AddComponent<Sentinel>();
    Sentinel& clientSentinel = client.fileSync->gameObject().AddComponent<Sentinel>();
    const std::size_t objects = client.world.scene.rootCount();
    const std::vector<std::string> paths = {"a.mp4", "b/\xC3\xA9.json", ""};

    server.fileSync->Send<"RpcHoloStartSync">(std::nullopt);
    server.fileSync->Send<"RpcHoloFileSharing">("offer", paths);
    server.fileSync->Send<"RpcFileSharingMessage">(std::nullopt, std::nullopt);
    server.fileSync->Send<"RpcUpdateControllerSynced">(true);
    server.fileSync->Send<"RpcReceiveFiles">(std::nullopt, "10.0.0.2", 0);
    server.fileSync->Send<"RpcReceiveFiles">(paths, std::nullopt, -1);
    serverSentinel.RpcDone();
    ASSERT_TRUE(PumpUntilDone(clientSentinel));

    EXPECT_EQ(capture.Count(log::Level::Warning) + capture.Count(log::Level::Error), 0u);
    EXPECT_EQ(client.world.scene.rootCount(), objects);
    EXPECT_EQ(client.fileSync->gameObject().GetComponent<NetworkFileSync>(), client.fileSync);
}

TEST_F(FileSyncLinkTest, ACallForAnObjectWithoutTheClassFailsWithACastError) {
    client.world.scene.Destroy(client.fileSync->gameObject());
    GameObject& other = client.world.scene.CreateGameObject("NotFileSync");
    other.AddComponent<LegacyNetworkIdentity>().netId = kNetId;
    server.fileSync->Send<"RpcUpdateControllerSynced">(false);
    ASSERT_TRUE(PumpUntil({&server.world, &client.world},
                          [&] { return capture.Contains(log::Level::Error, "cast error"); }));
    EXPECT_TRUE(
        capture.Contains(log::Level::Error,
                         "Legacy call RpcUpdateControllerSynced on object 240 failed: cast error: object "));
}

} // namespace
} // namespace orvane
