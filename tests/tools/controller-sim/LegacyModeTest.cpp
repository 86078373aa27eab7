// The controller simulator in legacy mode as a process, on loopback, against a legacy client built
// from the layer's own manager and file-sync object in this process.
#include "link/NetworkFileSync.h"
#include "platform/legacynet/LegacyNetworkIdentity.h"
#include "platform/legacynet/LegacyNetworkManager.h"
#include "platform/runtime/RuntimeTestSupport.h"
#include "support/ChildProcess.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <thread>

namespace orvane {
namespace {

using namespace std::chrono_literals;
using Json = nlohmann::json;
namespace fs = std::filesystem;

constexpr auto kWait = 10s; // the watchdog of every wait below

// Each test owns a temporary folder with the scenario, the settings and the event log. The
// simulator runs as a child process that appends to the log, while the test steps its own client
// world and polls that log to learn what the other side saw.
class LegacyModeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the six X characters in place, so the pattern is a mutable string and
        // holds the real folder name afterwards.
        std::string pattern = (fs::path(::testing::TempDir()) / "legacy-sim-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        _folder = pattern;
        std::ofstream(_folder / "settings.toml") << "";
    }
    void TearDown() override {
        // The process goes first because its event log lies in the folder removed next.
        simulator.reset();
        fs::remove_all(_folder);
    }

    // Returns without waiting for the simulator to listen, so the caller either reads the
    // listening port or waits for the exit. The discovery port is drawn here and not kept, since
    // the client in these tests connects by address.
    std::unique_ptr<test::ChildProcess> Start(const std::string& scenario) {
        std::ofstream(_folder / "scenario.toml") << scenario;
        return std::make_unique<test::ChildProcess>(std::vector<std::string>{
            ORVANE_CONTROLLER_SIM, (_folder / "scenario.toml").string(), "--legacy", "--events",
            (_folder / "events.jsonl").string(), "--config", (_folder / "settings.toml").string(), "--set",
            "legacyTransport.port=" + std::to_string(transportPort), "--set",
            "legacyDiscovery.port=" + std::to_string(test::FreeLoopbackPort(test::PortKind::Udp)), "--set",
            "legacyDiscovery.broadcastAddress=127.255.255.255"});
    }

    // Rereads the whole log on each call, in file order; a log that does not exist yet gives an
    // empty list.
    std::vector<Json> Events() const {
        std::vector<Json> lines;
        std::ifstream in(_folder / "events.jsonl");
        for (std::string line; std::getline(in, line);)
            lines.push_back(Json::parse(line));
        return lines;
    }
    // The condition is tested before the first frame, so one that already holds runs no frame. The
    // sleep leaves the simulator real time to answer between frames.
    bool PumpUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + kWait;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            world.Frame();
            std::this_thread::sleep_for(2ms);
        }
        return true;
    }

    int transportPort = test::FreeLoopbackPort(test::PortKind::Udp);
    testing::ManualWorld world;
    std::unique_ptr<test::ChildProcess> simulator;

private:
    fs::path _folder;
};

// A client's file-sync commands are logged with their arguments; dropClients ends the link and the
// simulator takes the next connection under a new number.
TEST_F(LegacyModeTest, LogsConnectionsAndCommandsAndDropsClients) {
    // The drop is set for 1.5 s, so the connection and the three commands have to be through
    // before then.
    simulator = Start("[legacyDiscovery]\nkey = 4242\n\n[[events]]\nat = 1.5\naction = \"dropClients\"\n");
    ASSERT_EQ(test::ReadListeningPort(*simulator, kWait), transportPort);

    GameObject& sync = world.scene.CreateGameObject("NetworkFileSync");
    auto& identity = sync.AddComponent<LegacyNetworkIdentity>();
    identity.netId = 1; // legacyFileSync.netId's default, as on the simulator
    identity.hasAuthority = true;
    auto& fileSync = sync.AddComponent<NetworkFileSync>();
    auto& manager = world.scene.CreateGameObject("LegacyNetworkManager").AddComponent<LegacyNetworkManager>();
    manager.networkAddress = "127.0.0.1";
    manager.networkPort = static_cast<std::uint16_t>(transportPort);
    manager.mainThreadQueue = &world.queue;
    ASSERT_TRUE(manager.StartClient());
    ASSERT_TRUE(PumpUntil([&] { return manager.isClientConnected(); }));

    const std::vector<std::string> paths{"a.mp4", "b.mp4"};
    fileSync.Send<"CmdFileSharingMessage">("ready", paths);
    fileSync.Send<"CmdFilesReceived">(true);
    fileSync.Send<"CmdHideProgressDialog">();
    // Keeps the log's order, which the indexed checks below rely on.
    const auto commands = [&] {
        std::vector<Json> found;
        for (const Json& line : Events())
            if (line["event"] == "command")
                found.push_back(line);
        return found;
    };
    ASSERT_TRUE(PumpUntil([&] { return commands().size() == 3; }));
    const std::vector<Json> logged = commands();
    EXPECT_EQ(logged[0]["call"], "CmdFileSharingMessage");
    // The arguments form one array in call order, so the path list stays nested inside it as the
    // second element.
    EXPECT_EQ(logged[0]["args"], Json::parse(R"(["ready",["a.mp4","b.mp4"]])"));
    EXPECT_EQ(logged[1]["call"], "CmdFilesReceived");
    EXPECT_EQ(logged[1]["args"], Json::parse("[true]"));
    EXPECT_EQ(logged[2]["call"], "CmdHideProgressDialog");
    for (const Json& line : logged) {
        EXPECT_EQ(line["class"], "NetworkFileSync");
        EXPECT_EQ(line["client"], 1);
        EXPECT_EQ(line["layer"], "legacy");
    }

    // dropClients at 1.5 s: the link ends, and the simulator listens again.
    ASSERT_TRUE(PumpUntil([&] { return !manager.isClientActive(); }));
    // The same manager is started again with its address and port unchanged, once its first client
    // is no longer active.
    ASSERT_TRUE(manager.StartClient());
    ASSERT_TRUE(PumpUntil([&] { return manager.isClientConnected(); }));
    std::vector<std::string> sequence;
    ASSERT_TRUE(PumpUntil([&] {
        // Every poll reads the full log again, so without clearing, two events seen on two polls
        // would count as four and the wait for three could be missed.
        sequence.clear();
        for (const Json& line : Events())
            if (line["event"] != "command")
                sequence.push_back(line["event"].get<std::string>() + " " + line["client"].dump() + " " +
                                   line["layer"].get<std::string>());
        // The simulator logs the second connect in its own time, so the client being connected
        // does not yet mean that the third entry is there.
        return sequence.size() == 3;
    }));
    EXPECT_EQ(sequence,
              (std::vector<std::string>{"connect 1 legacy", "disconnect 1 legacy", "connect 2 legacy"}));
}

// The empty scenario sets no key and Start passes none on the command line, so the process has to
// end by itself with status 2.
TEST_F(LegacyModeTest, RefusesToStartWithoutAKey) {
    simulator = Start("");
    EXPECT_EQ(simulator->Wait(kWait), 2);
}

} // namespace
} // namespace orvane
