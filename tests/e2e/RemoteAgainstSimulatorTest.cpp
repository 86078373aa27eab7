// orvane-talk --headless against orvane-controller-sim, both as processes on loopback: discovery,
// the announcement and requests, the board, a press, and recovery after the controller restarts.
#include "support/ChildProcess.h"

#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <random>

namespace orvane {
namespace {

namespace fs = std::filesystem;
using test::ChildProcess;

nlohmann::json ReadJson(const fs::path& path) {
    std::ifstream file(path);
    return nlohmann::json::parse(file);
}

std::vector<nlohmann::json> ReadEvents(const fs::path& path) {
    std::vector<nlohmann::json> events;
    std::ifstream file(path);
    for (std::string line; std::getline(file, line);)
        if (!line.empty())
            events.push_back(nlohmann::json::parse(line));
    return events;
}

std::vector<std::string> Commands(const std::vector<nlohmann::json>& events) {
    std::vector<std::string> calls;
    for (const auto& event : events)
        if (event["event"] == "command")
            calls.push_back(event["call"]);
    return calls;
}

// Objects of a dump by path.
std::map<std::string, nlohmann::json> ByPath(const nlohmann::json& dump) {
    std::map<std::string, nlohmann::json> objects;
    for (const auto& object : dump["objects"])
        objects[object["path"]] = object;
    return objects;
}

std::vector<std::string> ResponseButtons(const nlohmann::json& dump) {
    std::vector<std::string> labels;
    for (const auto& object : dump["objects"])
        if (object["path"] == "Canvas/Board/Viewport/Content/ResponseButton(Clone)")
            labels.push_back(object["button"]);
    return labels;
}

class RemoteAgainstSimulator : public ::testing::Test {
protected:
    fs::path folder;
    std::string handshake = std::to_string(std::random_device{}() | 1u);
    int discoveryPort = test::FreeLoopbackPort(test::PortKind::Udp);
    int transportPort = test::FreeLoopbackPort(test::PortKind::Udp);

    void SetUp() override {
        ::setenv("SDL_AUDIODRIVER", "dummy", 1); // the remote needs no sound device here
        folder =
            fs::temp_directory_path() / ("orvane-e2e-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    std::unique_ptr<ChildProcess> StartSimulator(const std::string& eventsName) {
        auto sim = std::make_unique<ChildProcess>(std::vector<std::string>{
            ORVANE_CONTROLLER_SIM, ORVANE_EXAMPLE_SCENARIO, "--events", (folder / eventsName).string(),
            "--listen", "127.0.0.1", "--set", "discovery.handshake=" + handshake, "--set",
            "discovery.port=" + std::to_string(discoveryPort), "--set",
            "transport.port=" + std::to_string(transportPort)});
        EXPECT_EQ(test::ReadListeningPort(*sim, std::chrono::seconds(10)), transportPort);
        return sim;
    }

    std::unique_ptr<ChildProcess> StartRemote(const std::string& actions) {
        const fs::path actionsFile = folder / "actions.txt";
        std::ofstream(actionsFile) << actions;
        return std::make_unique<ChildProcess>(std::vector<std::string>{
            ORVANE_TALK, "--headless", "--actions", actionsFile.string(), "--set",
            "discovery.handshake=" + handshake, "--set", "discovery.port=" + std::to_string(discoveryPort),
            "--set", "discovery.broadcastAddress=127.255.255.255", "--set", "discovery.interfaces=none",
            "--set", "controller.remember=false", "--set", "link.timeout=1.5", "--set", "logLevel=warning"});
    }

    std::string Path(const std::string& name) const { return (folder / name).string(); }
};

TEST_F(RemoteAgainstSimulator, FindsTheControllerBuildsTheBoardAndSendsAPress) {
    auto sim = StartSimulator("events.jsonl");
    auto remote =
        StartRemote("3.5 dump " + Path("board.json") + "\n" +
                    "3.6 press Canvas/Board/Viewport/Content/ResponseButton(Clone)\n" + "4.2 quit\n");
    ASSERT_EQ(remote->Wait(std::chrono::seconds(20)), 0);
    sim.reset(); // flushes and ends the event log

    const auto events = ReadEvents(Path("events.jsonl"));
    const auto commands = Commands(events);
    EXPECT_THAT(commands,
                ::testing::IsSupersetOf({"CmdAddDevice", "CmdGetCharactersToLoad", "CmdRemoteConnected",
                                         "CmdResponseSetup", "CmdResendHololensList", "CmdUpdatePlayerId",
                                         "CmdResponseTrigger"}));
    for (const auto& event : events) {
        if (event["event"] == "command" && event["call"] == "CmdAddDevice") {
            EXPECT_EQ(event["args"][0], "Orvane Talk");
            EXPECT_EQ(event["args"][2], "127.0.0.1");
        }
        if (event["event"] == "command" && event["call"] == "CmdResponseTrigger") {
            EXPECT_EQ(event["args"][1], "I can't breathe");
        }
    }

    const auto board = ReadJson(Path("board.json"));
    EXPECT_THAT(ResponseButtons(board),
                ::testing::ElementsAre("I Can't Breathe", "Help Me", "Seizure Sounds", "Chest Pain",
                                       "Abdominal Pain", "Don't Feel So Good"));
    EXPECT_EQ(ByPath(board).at("Canvas/NetworkingPanel/Description")["text"],
              "<b>Connected to controller successfully.</b>");
}

TEST_F(RemoteAgainstSimulator, RecoversWhenTheControllerIsKilledAndRestarted) {
    auto sim = StartSimulator("before.jsonl");
    auto remote = StartRemote("3.5 dump " + Path("before.json") + "\n" + //
                              "7.0 dump " + Path("lost.json") + "\n" +   //
                              "14.0 dump " + Path("after.json") + "\n" + //
                              "14.2 quit\n");
    std::this_thread::sleep_for(std::chrono::milliseconds(4200));
    sim->Signal(SIGKILL);
    sim->Wait(std::chrono::seconds(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(3800));
    sim = StartSimulator("after.jsonl");
    ASSERT_EQ(remote->Wait(std::chrono::seconds(25)), 0);

    EXPECT_EQ(ResponseButtons(ReadJson(Path("before.json"))).size(), 6u);
    const auto lost = ReadJson(Path("lost.json"));
    EXPECT_TRUE(ResponseButtons(lost).empty());
    EXPECT_THAT(ByPath(lost).at("Canvas/NetworkingPanel/Description")["text"].get<std::string>(),
                ::testing::StartsWith("Attempting to reconnect to Controller..."));
    EXPECT_EQ(ResponseButtons(ReadJson(Path("after.json"))).size(), 6u);
}

} // namespace
} // namespace orvane
