/*
 * Runs discovery components against one another over loopback and checks what the listening one
 * hears. The fixture starts a listener on a port the system picks, and servers made afterwards
 * broadcast to that port. What arrives is posted to the world's queue, so a test has to step
 * frames before it looks at the recorded broadcasts or the captured log. The last test needs no
 * sockets: it walks through settings that Initialize must refuse.
 */
#include "platform/legacynet/LegacyDiscovery.h"

#include "LegacyTestSupport.h"
#include "platform/device/Log.h"

#include <algorithm>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace orvane {
namespace {

using testing::ManualWorld;
using testing::PumpUntil;

constexpr std::int32_t kKey = 4242;

class RecordingDiscovery : public LegacyDiscovery {
public:
    // Sender address and data of the broadcasts that passed the component's own checks, in order
    // of arrival.
    std::vector<std::pair<std::string, std::string>> heard;
    void OnReceivedBroadcast(const std::string& fromAddress, const std::string& data) override {
        heard.emplace_back(fromAddress, data);
    }
};

// Sets what the tests need but neither initializes nor starts the component, so a caller can still
// change fields first. The scene owns the component; the reference is good as long as the world
// is.
RecordingDiscovery& AddDiscovery(ManualWorld& world, std::string name, std::int32_t key) {
    auto& discovery = world.scene.CreateGameObject(std::move(name)).AddComponent<RecordingDiscovery>();
    discovery.mainThreadQueue = &world.queue;
    discovery.broadcastKey = key;
    discovery.broadcastAddress = "127.255.255.255";
    return discovery;
}

// A listener on a free port, and servers broadcasting to it on the loopback broadcast address.
class LegacyDiscoveryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Port 0 lets the system choose a free port, so parallel runs do not collide. The real
        // number is known once the listener has started, which is why Server() can read
        // listeningPort().
        listener.broadcastPort = 0;
        ASSERT_TRUE(listener.Initialize());
        ASSERT_TRUE(listener.StartAsClient());
    }
    void TearDown() override { testing::StopLegacyNetworking(world.scene); }
    RecordingDiscovery& Server(std::int32_t key, std::string data) {
        RecordingDiscovery& server = AddDiscovery(world, "Server", key);
        server.broadcastPort = listener.listeningPort();
        server.broadcastData = std::move(data);
        return server;
    }

    // The order matters: the listener's initializer creates its object in the world, so the world
    // must be declared before it.
    log::Capture capture;
    ManualWorld world;
    RecordingDiscovery& listener = AddDiscovery(world, "Listener", kKey);
};

TEST_F(LegacyDiscoveryTest, ABroadcastReachesOnReceivedBroadcastWithItsSenderAndData) {
    RecordingDiscovery& server = Server(kKey, "enet:7778");
    ASSERT_TRUE(server.Initialize());
    ASSERT_TRUE(server.StartAsServer());
    ASSERT_TRUE(PumpUntil({&world}, [&] { return !listener.heard.empty(); }));
    EXPECT_EQ(listener.heard[0], std::make_pair(std::string("127.0.0.1"), std::string("enet:7778")));
    EXPECT_TRUE(server.isServer());
    EXPECT_TRUE(listener.isClient());
}

TEST_F(LegacyDiscoveryTest, BroadcastsOfAnotherKeyOrVersionAreIgnored) {
    RecordingDiscovery& stranger = Server(kKey + 1, "other key");
    RecordingDiscovery& older = Server(kKey, "older");
    // Gives this server version 1.0 where the listener expects 1.1, so its key matches and the
    // version alone makes the difference.
    older.broadcastSubVersion = 0;
    RecordingDiscovery& ours = Server(kKey, "ours");
    for (RecordingDiscovery* server : {&stranger, &older, &ours}) {
        ASSERT_TRUE(server->Initialize());
        ASSERT_TRUE(server->StartAsServer());
    }
    const auto ignored = [&] {
        const std::vector<std::string> lines = capture.Lines(log::Level::Verbose);
        return std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
            return line.find("ignored a datagram") != std::string::npos;
        });
    };
    // Waiting for both conditions matters: the three servers use separate sockets, and "ours" may
    // be heard before the other two datagrams have been handled and logged.
    ASSERT_TRUE(PumpUntil({&world}, [&] { return !listener.heard.empty() && ignored() == 2; }));
    EXPECT_TRUE(capture.Contains(log::Level::Verbose, "broadcast key 4243 is not ours"));
    EXPECT_TRUE(capture.Contains(log::Level::Verbose, "broadcast version 1.0 is not ours (1.1)"));
    for (const auto& [from, data] : listener.heard)
        EXPECT_EQ(data, "ours");
}

TEST_F(LegacyDiscoveryTest, AServerRepeatsItsBroadcastEveryIntervalOfFrameTime) {
    RecordingDiscovery& server = Server(kKey, "tick");
    server.broadcastInterval = 1.0;
    ASSERT_TRUE(server.Initialize());
    ASSERT_TRUE(server.StartAsServer()); // at time 0
    world.Frames(125, 0.02);             // 2.5 s: broadcasts at 1 s and 2 s too
    ASSERT_TRUE(PumpUntil({&world}, [&] { return listener.heard.size() >= 3; }));
    // Frames of zero length let a surplus broadcast arrive without making a new one due. With an
    // interval of 1 s, the sends at 0, 1 and 2 s give three, and the next is not due before 3 s.
    world.Frames(5, 0.0);
    EXPECT_EQ(listener.heard.size(), 3u);
}

TEST_F(LegacyDiscoveryTest, StopAndDisableEndListening) {
    listener.StopBroadcast();
    EXPECT_FALSE(listener.running());
    // Starting again without a second Initialize must work, so stopping keeps the initialized
    // settings.
    ASSERT_TRUE(listener.StartAsClient());
    listener.SetEnabled(false);
    EXPECT_FALSE(listener.running());
}

TEST(LegacyDiscoverySettingsTest, StartsOnlyWithSoundSettings) {
    log::Capture capture;
    ManualWorld world;
    RecordingDiscovery& discovery = AddDiscovery(world, "D", kKey);
    // The bad settings are tried one at a time, and each is put right before the next, so a
    // refusal can be traced to a single field.
    discovery.broadcastKey.reset();
    EXPECT_FALSE(discovery.Initialize());
    EXPECT_TRUE(capture.Contains(log::Level::Error, "no key number is set"));
    EXPECT_FALSE(discovery.StartAsClient());
    EXPECT_TRUE(capture.Contains(log::Level::Error, "Initialize has not succeeded"));

    discovery.broadcastKey = kKey;
    discovery.broadcastAddress = "broadcast";
    EXPECT_FALSE(discovery.Initialize());
    discovery.broadcastAddress = "127.255.255.255";
    // One byte more than the string form of the wire can hold, so the refusal carries the writer's
    // own error text.
    discovery.broadcastData = std::string(32768, 'x');
    EXPECT_FALSE(discovery.Initialize());
    EXPECT_TRUE(capture.Contains(log::Level::Error, "Serialize(string) too long: 32768"));
}

} // namespace
} // namespace orvane
