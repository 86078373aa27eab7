// The remote's legacy path (its real scene with the legacy objects added) in this process against
// the controller simulator in legacy mode as a process, on loopback: discovery, connection, the
// status panel's texts through a lost link and its recovery, and the file-sync client calls.
#include "app/RemoteScene.h"
#include "app/SceneDump.h"
#include "link/MyNetManager.h"
#include "link/NetworkHandler.h"
#include "platform/device/Log.h"
#include "platform/device/Settings.h"
#include "platform/runtime/FrameLoop.h"
#include "platform/runtime/Scene.h"
#include "platform/ui/Text.h"
#include "support/ChildProcess.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <random>

namespace orvane {
namespace {

using namespace std::chrono_literals;
using Json = nlohmann::json;
namespace fs = std::filesystem;

constexpr auto kWait = 10s; // the watchdog of every wait below

// The five client calls, each with arguments, one with an absent list, at `at` seconds.
std::string FileSyncEvents(double at) {
    const std::string head = "\n[[events]]\nat = " + std::to_string(at) + "\naction = \"fileSync\"\n";
    return head + "call = \"RpcHoloStartSync\"\nholoIp = \"127.0.0.1\"\n" + head +
           "call = \"RpcHoloFileSharing\"\nserverMsg = \"offer\"\nfilePaths = [\"a.mp4\", \"b.mp4\"]\n" +
           head + "call = \"RpcFileSharingMessage\"\nserverMsg = \"hello\"\n" + head +
           "call = \"RpcUpdateControllerSynced\"\nvalue = true\n" + head +
           "call = \"RpcReceiveFiles\"\nfilePaths = [\"c.mp4\"]\nip = \"127.0.0.1\"\nport = 0\n";
}

// The remote's scene with the legacy path, on a real clock, plus the simulator it talks to.
class LegacyLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("SDL_AUDIODRIVER", "dummy", 1); // no sound device is needed, and none may be there
        std::string pattern = (fs::path(::testing::TempDir()) / "legacy-link-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        _folder = pattern;

        Settings settings;
        settings.Set("localAddressProbeHost", std::string("127.0.0.1"));
        settings.Set("legacyLink", true);
        settings.Set("legacyDiscovery.key", key);
        settings.Set("legacyDiscovery.port", std::int64_t{discoveryPort});
        settings.Set("legacyTransport.port", std::int64_t{transportPort});
        settings.Set("link.timeout", 1.0);
        Settings::Install(settings);

        // The other layer searches on a port nobody answers.
        RemoteSceneOptions options;
        options.discoveryHandshake = key;
        options.discoveryPort = static_cast<std::uint16_t>(test::FreeLoopbackPort(test::PortKind::Udp));
        options.broadcastAddress = "127.255.255.255";
        options.linkTimeout = 1.0;
        options.keepScreenAwake = false;
        RemoteScene::Build(scene, queue, options);
        handler = scene.FindObjectOfType<NetworkHandler>();
        ASSERT_NE(handler, nullptr);
        // The scene holds the legacy path because the setting is on.
        manager = scene.FindObjectOfType<MyNetManager>();
        ASSERT_NE(manager, nullptr);
    }
    void TearDown() override {
        simulator.reset();
        fs::remove_all(_folder);
    }

    // Starts the simulator in legacy mode; `extra` is added to its scenario.
    void StartSimulator(const std::string& extra = "", std::vector<std::string> sets = {}) {
        std::ofstream(_folder / "scenario.toml")
            << "[legacyDiscovery]\nkey = " << key << "\nport = " << discoveryPort
            << "\nbroadcastAddress = \"127.255.255.255\"\ninterval = 0.2\n\n[legacyTransport]\nport = "
            << transportPort << "\n\n[link]\ntimeout = 1.0\n"
            << extra;
        std::ofstream(_folder / "settings.toml") << "";
        std::vector<std::string> arguments{ORVANE_CONTROLLER_SIM,
                                           (_folder / "scenario.toml").string(),
                                           "--legacy",
                                           "--events",
                                           events().string(),
                                           "--config",
                                           (_folder / "settings.toml").string()};
        for (const std::string& set : sets) {
            arguments.push_back("--set");
            arguments.push_back(set);
        }
        simulator = std::make_unique<test::ChildProcess>(arguments);
        ASSERT_EQ(test::ReadListeningPort(*simulator, kWait), transportPort);
    }

    // Runs frames until `done` holds; false when the watchdog runs out.
    bool PumpUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + kWait;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            loop.Step();
            queue.WaitForPost(5ms);
        }
        return true;
    }
    void PumpFor(std::chrono::milliseconds duration) {
        const auto end = std::chrono::steady_clock::now() + duration;
        PumpUntil([&] { return std::chrono::steady_clock::now() >= end; });
    }
    bool WaitForText(std::string_view text) {
        return PumpUntil([&] { return handler->Description->text == text; });
    }

    fs::path events() const { return _folder / "events.jsonl"; }
    std::vector<Json> Events() const {
        std::vector<Json> lines;
        std::ifstream in(events());
        for (std::string line; std::getline(in, line);)
            lines.push_back(Json::parse(line));
        return lines;
    }
    std::size_t CountEvents(std::string_view kind) const {
        std::size_t count = 0;
        for (const Json& line : Events())
            count += line["event"] == kind && line["layer"] == "legacy";
        return count;
    }

    std::int64_t key = std::random_device{}() & 0x7FFFFFFF;
    int discoveryPort = test::FreeLoopbackPort(test::PortKind::Udp);
    int transportPort = test::FreeLoopbackPort(test::PortKind::Udp);
    log::Capture capture;
    MainThreadQueue queue; // outlives the scene, whose network objects post to it
    Scene scene;
    RealClock clock;
    FrameLoop loop{scene, clock, queue};
    NetworkHandler* handler = nullptr;
    MyNetManager* manager = nullptr;
    std::unique_ptr<test::ChildProcess> simulator;

private:
    fs::path _folder;
};

TEST_F(LegacyLinkTest, FindsConnectsLosesAndRecoversTheController) {
    PumpFor(300ms);
    EXPECT_EQ(handler->Description->text, NetworkHandler::kLookingText);
    EXPECT_FALSE(manager->isClientActive());

    StartSimulator();
    ASSERT_TRUE(WaitForText(NetworkHandler::kConnectedText));
    EXPECT_EQ(handler->state, NetworkHandler::State::connected);
    EXPECT_EQ(manager->networkAddress, "127.0.0.1");
    ASSERT_TRUE(PumpUntil([&] { return CountEvents("connect") == 1; }));

    simulator.reset(); // killed: the link times out
    ASSERT_TRUE(WaitForText(NetworkHandler::kDisconnectedText));
    EXPECT_EQ(handler->state, NetworkHandler::State::disconnected);

    StartSimulator();
    ASSERT_TRUE(WaitForText(NetworkHandler::kConnectedText));
    EXPECT_TRUE(manager->isClientConnected());
    EXPECT_EQ(capture.Lines(log::Level::Error), std::vector<std::string>{});
}

// The calls reach the remote's file-sync object only under the agreed net id: there they are read
// and dropped; under another id each one fails as a null reference.
TEST_F(LegacyLinkTest, FileSyncClientCallsAreReadAndChangeNothing) {
    struct Case {
        const char* netId;
        std::size_t errors;
    };
    for (const Case& c : {Case{"1", 0}, Case{"2", 5}}) {
        SCOPED_TRACE(c.netId);
        capture.Clear();
        StartSimulator(FileSyncEvents(4.5), {std::string("legacyFileSync.netId=") + c.netId});
        ASSERT_TRUE(WaitForText(NetworkHandler::kConnectedText));
        // Past the status panel's fade-out, so that only the calls could change the scene.
        ASSERT_TRUE(PumpUntil([&] { return !handler->networkingPanel->activeInHierarchy(); }));
        const Json before = SceneDump::ToJson(scene);

        ASSERT_TRUE(PumpUntil([&] { return CountEvents("clientCall") == 5; }));
        for (const Json& line : Events()) {
            if (line["event"] == "clientCall") {
                EXPECT_EQ(line["clients"], 1) << line;
            }
        }
        ASSERT_TRUE(PumpUntil([&] { return capture.Count(log::Level::Error) >= c.errors; }));
        PumpFor(500ms);

        EXPECT_EQ(SceneDump::ToJson(scene), before);
        const std::vector<std::string> errors = capture.Lines(log::Level::Error);
        EXPECT_EQ(errors.size(), c.errors);
        for (const std::string& error : errors) {
            EXPECT_NE(error.find("null reference"), std::string::npos) << error;
        }
        EXPECT_TRUE(manager->isClientConnected());

        simulator.reset();
        ASSERT_TRUE(WaitForText(NetworkHandler::kDisconnectedText));
    }
}

} // namespace
} // namespace orvane
