// The session record of orvane-talk --headless in a scripted session against orvane-controller-sim:
// a pick, a press, a talk, a headset watched (that does not answer), the link lost; and a record
// that cannot be written, which costs one warning and nothing else.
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

constexpr const char* kScript = "3.5 press Canvas/PatientPanel/List/PatientButton(Clone)\n"
                                "4.0 press Canvas/Board/Viewport/Content/ResponseButton(Clone)\n"
                                "4.4 hold Canvas/Talk\n"
                                "5.4 release Canvas/Talk\n"
                                "6.0 press Canvas/Lower/Headsets/Viewport/Content/HeadsetButton(Clone)\n"
                                "6.2 press Canvas/Video Layer/Video Overlay/Playback Controls/Bar/Play\n";

class SessionRecordEndToEnd : public ::testing::Test {
protected:
    fs::path folder;
    std::string handshake = std::to_string(std::random_device{}() | 1u);
    int discoveryPort = test::FreeLoopbackPort(test::PortKind::Udp);
    int transportPort = test::FreeLoopbackPort(test::PortKind::Udp);

    void SetUp() override {
        ::setenv("SDL_AUDIODRIVER", "dummy", 1); // a capture device, so the talk goes on air
        folder =
            fs::temp_directory_path() / ("orvane-session-e2e-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override {
        ::unsetenv("XDG_DATA_HOME");
        fs::remove_all(folder);
    }

    // Two patients, two responses, and a headset where nothing listens: the watched one does not
    // answer.
    std::unique_ptr<ChildProcess> StartSimulator() {
        const fs::path scenario = folder / "scenario.toml";
        std::ofstream(scenario)
            << "responses = [\"ICantBreathe\", \"HelpMe\"]\n"
               "[[patients]]\nname = \"John Carter\"\nmodel = \"Adult_Male\"\nclothing = \"2\"\n"
               "[[patients]]\nname = \"Leo Baker\"\nmodel = \"Adult_Male\"\nclothing = \"1\"\n"
               "[[headsets]]\nname = \"Bay 1\"\naddress = \"127.0.0.1:"
            << test::FreeLoopbackPort() << "\"\n";
        auto sim = std::make_unique<ChildProcess>(std::vector<std::string>{
            ORVANE_CONTROLLER_SIM, scenario.string(), "--events", (folder / "events.jsonl").string(),
            "--listen", "127.0.0.1", "--set", "discovery.handshake=" + handshake, "--set",
            "discovery.port=" + std::to_string(discoveryPort), "--set",
            "transport.port=" + std::to_string(transportPort)});
        EXPECT_EQ(test::ReadListeningPort(*sim, std::chrono::seconds(10)), transportPort);
        return sim;
    }

    // The remote, its data folder (the session records' home) at `dataHome`.
    std::unique_ptr<ChildProcess> StartRemote(const fs::path& dataHome, const std::string& actions) {
        ::setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
        const fs::path actionsFile = folder / "actions.txt";
        std::ofstream(actionsFile) << actions;
        return std::make_unique<ChildProcess>(std::vector<std::string>{
            ORVANE_TALK, "--headless", "--actions", actionsFile.string(), "--set",
            "discovery.handshake=" + handshake, "--set", "discovery.port=" + std::to_string(discoveryPort),
            "--set", "discovery.broadcastAddress=127.255.255.255", "--set", "discovery.interfaces=none",
            "--set", "controller.remember=false", "--set", "link.timeout=1.5", "--set", "logLevel=warning"});
    }
};

std::vector<nlohmann::json> ReadLines(const fs::path& file) {
    std::vector<nlohmann::json> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        lines.push_back(nlohmann::json::parse(line));
    return lines;
}

TEST_F(SessionRecordEndToEnd, AScriptedSessionIsRecordedInOrder) {
    auto sim = StartSimulator();
    auto remote = StartRemote(folder / "data", std::string(kScript) + "12.0 quit\n");
    std::this_thread::sleep_for(std::chrono::milliseconds(9000));
    sim->Signal(SIGKILL); // the link is lost
    ASSERT_EQ(remote->Wait(std::chrono::seconds(20)), 0);

    const fs::path sessions = folder / "data" / "orvane-talk" / "sessions";
    std::vector<fs::path> files(fs::directory_iterator(sessions), {});
    ASSERT_EQ(files.size(), 1u);
    std::vector<std::string> kinds;
    std::map<std::string, nlohmann::json> first;
    double last = -1;
    for (const auto& line : ReadLines(files[0])) {
        EXPECT_GE(line["seconds"].get<double>(), last);
        last = line["seconds"];
        kinds.push_back(line["kind"]);
        first.emplace(line["kind"], line);
    }
    EXPECT_THAT(kinds,
                ::testing::ElementsAre("sessionStarted", "linkUp", "patientListArrived", "responsesArrived",
                                       "patientPicked", "responseSent", "talkStarted", "talkEnded",
                                       "headsetWatched", "streamFailed", "linkLost"));
    EXPECT_EQ(first["linkUp"]["address"], "127.0.0.1:" + std::to_string(transportPort));
    EXPECT_EQ(first["patientListArrived"]["names"], nlohmann::json({"John Carter", "Leo Baker"}));
    EXPECT_EQ(first["patientPicked"]["patient"], "John Carter");
    EXPECT_EQ(first["responseSent"]["patient"], "John Carter");
    EXPECT_EQ(first["responseSent"]["response"], "I can't breathe");
    EXPECT_NEAR(first["talkEnded"]["length"].get<double>(), 1.2, 0.5); // held 1 s, then the release tail
    EXPECT_EQ(first["headsetWatched"]["headset"], "Bay 1");
    EXPECT_EQ(first["streamFailed"]["headset"], "Bay 1");
    EXPECT_EQ(first["streamFailed"]["reason"], "Bay 1 does not answer");
}

TEST_F(SessionRecordEndToEnd, ARecordThatCannotBeWrittenIsOneWarningAndTheRemoteWorksOn) {
    std::ofstream(folder / "taken") << "a file where the data folder should be";
    auto sim = StartSimulator();
    auto remote = StartRemote(folder / "taken", std::string(kScript) + "8.0 quit\n");
    std::vector<std::string> warnings;
    while (auto line = remote->ReadLine(std::chrono::seconds(20)))
        if (line->find("session record cannot be written") != std::string::npos)
            warnings.push_back(*line);
    EXPECT_EQ(remote->Wait(std::chrono::seconds(5)), 0);
    EXPECT_EQ(warnings.size(), 1u);
    sim.reset(); // flushes and ends the event log
    size_t presses = 0;
    for (const auto& event : ReadLines(folder / "events.jsonl"))
        presses += event.value("call", "") == "CmdResponseTrigger";
    EXPECT_EQ(presses, 1u) << "the press did not reach the controller";
}

} // namespace
} // namespace orvane
