// The ways the remote finds its controller where the limited broadcast does not reach it: the
// subnet's own broadcast from each interface, a known address, and the controller remembered from
// the last run. Each scenario runs on test hosts in the lab's namespaces, remote first and the
// controller later where the order matters, and checks a control run that must fail, so that the
// lab's filter or topology is shown to be what stops the plain search.
#include "faults/FaultFixture.h"

#include <algorithm>
#include <fmt/format.h>
#include <fstream>
#include <gmock/gmock.h>
#include <iostream>
#include <thread>

namespace orvane::test {
namespace {

using ::testing::HasSubstr;
using namespace std::chrono_literals;

constexpr double kFirstDump = 0.5;
constexpr double kDumpStep = 0.1;
constexpr int kDiscoveryPort = 47777;

class DiscoveryFallback : public FaultFixture {
protected:
    // Every line the program writes on standard output until it ends.
    static std::vector<std::string> Output(ChildProcess& program) {
        std::vector<std::string> lines;
        while (auto line = program.ReadLine(30s))
            lines.push_back(*line);
        return lines;
    }
    static bool AnyLine(const std::vector<std::string>& lines, const std::string& text) {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& line) { return line.find(text) != std::string::npos; });
    }
    static bool EverConnected(const std::vector<Board>& boards) {
        return std::any_of(boards.begin(), boards.end(),
                           [](const Board& board) { return board.connected(); });
    }
    static bool EverReconnecting(const std::vector<Board>& boards) {
        return std::any_of(boards.begin(), boards.end(), [](const Board& board) {
            return board.status.find(kReconnectStatus) != std::string::npos;
        });
    }
    // Seconds from the controller's start to the remote's connection, by its event log.
    std::optional<double> ConnectedAfter(const std::string& events) const {
        for (const auto& event : ReadEvents(events))
            if (event.value("event", "") == "connect")
                return event.value("t", 0.0);
        return std::nullopt;
    }
    std::string StateFile() const { return (folder / "state" / "orvane-talk" / "last-controller").string(); }
    std::string Remembered() const {
        std::ifstream file(StateFile());
        return std::string(std::istreambuf_iterator<char>(file), {});
    }
    // A run of the remote on `host` for `seconds`, dumping its board under `prefix`.
    std::unique_ptr<ChildProcess> Remote(const std::string& prefix, double seconds, int host,
                                         std::vector<std::string> settings) {
        return StartRemote(DumpSeries(kFirstDump, seconds, kDumpStep, folder.string(), prefix) +
                               fmt::format("{:.1f} quit\n", seconds + 0.2),
                           host, std::move(settings));
    }
};

TEST_F(DiscoveryFallback, ASwitchThatDropsTheLimitedBroadcastStillCarriesTheSubnetsOwn) {
    if (!MakeLab())
        GTEST_SKIP() << lab->problem();
    ASSERT_TRUE(lab->RouteLimitedBroadcast(1));
    ASSERT_TRUE(lab->DropLimitedBroadcast()) << "nftables cannot filter the lab's bridge";
    broadcastAddress = "255.255.255.255";
    discoveryInterval = 1.0;
    // Both remotes search before the controller is up; one asks 255.255.255.255 alone.
    auto plain = Remote("plain", 6.0, 1, {"discovery.interfaces=none", "controller.remember=false"});
    auto directed = Remote("directed", 6.0, 1, {"controller.remember=false"});
    std::this_thread::sleep_for(2s);
    auto sim = StartSimulator(ORVANE_EXAMPLE_SCENARIO, "events.jsonl");
    ASSERT_EQ(plain->Wait(30s), 0);
    ASSERT_EQ(directed->Wait(30s), 0);
    sim.reset();

    EXPECT_FALSE(EverConnected(ReadBoards("plain"))) << "the switch let 255.255.255.255 through";
    const auto boards = ReadBoards("directed");
    ASSERT_TRUE(EverConnected(boards)) << "the subnet's broadcast did not find the controller";
    EXPECT_TRUE(boards.back().connected());
    EXPECT_FALSE(boards.back().responses.empty());
    if (const auto after = ConnectedAfter("events.jsonl"))
        std::cout << fmt::format("through 10.77.0.255 with 255.255.255.255 dropped: connected {:.2f} s after "
                                 "the controller came up (discovery interval {:.1f} s)\n",
                                 *after, discoveryInterval);
}

TEST_F(DiscoveryFallback, AKnownAddressReachesAControllerBehindARouterAndAfterItsRestart) {
    if (!MakeLab())
        GTEST_SKIP() << lab->problem();
    const int remoteHost = lab->AddSecondSubnet(std::nullopt);
    ASSERT_GE(remoteHost, 0) << lab->problem();
    ASSERT_TRUE(lab->CountDatagramsTo(remoteHost, kDiscoveryPort));
    auto sim = StartSimulator(ORVANE_EXAMPLE_SCENARIO, "events-1.jsonl");
    // The port is left out: transport.port's default, where the simulator listens too.
    auto remote = Remote("board", 9.0, remoteHost,
                         {"controller.address=" + lab->Address(0), "controller.remember=false"});
    ASSERT_TRUE(WaitForCommand("events-1.jsonl", "CmdResponseSetup", 10s)) << "never connected";
    sim.reset(); // killed: the link goes
    std::this_thread::sleep_for(1500ms);
    sim = StartSimulator(ORVANE_EXAMPLE_SCENARIO, "events-2.jsonl");
    ASSERT_TRUE(WaitForCommand("events-2.jsonl", "CmdResponseSetup", 10s)) << "never reconnected";
    ASSERT_EQ(remote->Wait(30s), 0);

    const auto boards = ReadBoards();
    const auto lost = std::find_if(boards.begin(), boards.end(), [](const Board& board) {
        return board.status.find(kReconnectStatus) != std::string::npos;
    });
    ASSERT_NE(lost, boards.end()) << "the loss never showed";
    EXPECT_TRUE(std::any_of(lost, boards.end(), [](const Board& board) { return board.connected(); }));
    EXPECT_TRUE(boards.back().connected());
    EXPECT_EQ(lab->DatagramsSentTo(remoteHost), 0) << "the remote searched although it knew the address";
}

TEST_F(DiscoveryFallback, WithTwoInterfacesTheControllerOnTheSecondIsFound) {
    if (!MakeLab())
        GTEST_SKIP() << lab->problem();
    const int controllerHost = lab->AddSecondSubnet(1);
    ASSERT_GE(controllerHost, 0) << lab->problem();
    auto sim = StartSimulator(ORVANE_EXAMPLE_SCENARIO, "events.jsonl", {}, controllerHost);
    // The configured broadcast is the first interface's subnet; a control remote asks only there.
    auto firstOnly = Remote("first", 4.0, 1, {"discovery.interfaces=eth0", "controller.remember=false"});
    auto every = Remote("every", 4.0, 1, {"controller.remember=false"});
    ASSERT_EQ(firstOnly->Wait(30s), 0);
    ASSERT_EQ(every->Wait(30s), 0);
    sim.reset();

    EXPECT_FALSE(EverConnected(ReadBoards("first")));
    const auto boards = ReadBoards("every");
    ASSERT_TRUE(EverConnected(boards)) << "the second interface's subnet was not asked";
    EXPECT_FALSE(boards.back().responses.empty());
    int connects = 0;
    for (const auto& event : ReadEvents("events.jsonl"))
        connects += event.value("event", "") == "connect";
    EXPECT_EQ(connects, 1);
}

TEST_F(DiscoveryFallback, TheRememberedControllerIsTriedFirstAndAStaleOneGivesWayToDiscovery) {
    if (!MakeLab(3))
        GTEST_SKIP() << lab->problem();
    // A first run finds the controller on host 0 and remembers it.
    {
        auto sim = StartSimulator(ORVANE_EXAMPLE_SCENARIO, "events-0.jsonl");
        auto remote = Remote("first", 3.0, 1, {});
        ASSERT_EQ(remote->Wait(30s), 0);
        ASSERT_TRUE(EverConnected(ReadBoards("first")));
    }
    ASSERT_THAT(Remembered(), HasSubstr("uri = enet://" + lab->Address(0) + ":7777"));

    // The controller now answers on host 2; host 0 is still there, with nothing listening.
    auto sim = StartSimulator(ORVANE_EXAMPLE_SCENARIO, "events-2.jsonl", {}, 2);
    ASSERT_TRUE(lab->CountDatagramsTo(1, kDiscoveryPort));
    auto stale = Remote("stale", 4.0, 1, {"logLevel=debug"});
    const auto staleLines = Output(*stale);
    ASSERT_EQ(stale->Wait(30s), 0);
    EXPECT_TRUE(AnyLine(staleLines, "Trying the remembered controller at enet://" + lab->Address(0)));
    const auto staleBoards = ReadBoards("stale");
    ASSERT_TRUE(EverConnected(staleBoards)) << "discovery did not win over the stale address";
    EXPECT_FALSE(EverReconnecting(staleBoards)) << "the stale address failed as a lost link would";
    EXPECT_FALSE(staleBoards.back().responses.empty());
    EXPECT_THAT(Remembered(), HasSubstr("uri = enet://" + lab->Address(2) + ":7777"));
    EXPECT_GT(lab->DatagramsSentTo(1), 0) << "the count misses the discovery requests";

    // Next start: the remembered address answers before discovery would even begin.
    ASSERT_TRUE(lab->CountDatagramsTo(1, kDiscoveryPort));
    auto direct = Remote("direct", 3.0, 1, {});
    ASSERT_EQ(direct->Wait(30s), 0);
    const auto directBoards = ReadBoards("direct");
    ASSERT_TRUE(EverConnected(directBoards));
    EXPECT_FALSE(directBoards.back().responses.empty());
    EXPECT_EQ(lab->DatagramsSentTo(1), 0) << "discovery ran although the remembered controller answered";
}

TEST_F(DiscoveryFallback, ACorruptStateFileIsIgnoredWithOneWarning) {
    if (!MakeLab())
        GTEST_SKIP() << lab->problem();
    std::filesystem::create_directories(std::filesystem::path(StateFile()).parent_path());
    std::ofstream(StateFile()) << "uri = enet://10.77.0.1:7777/\x01\xff\nserverId = many\n";
    auto sim = StartSimulator(ORVANE_EXAMPLE_SCENARIO, "events.jsonl");
    auto remote = Remote("board", 3.0, 1, {});
    const auto lines = Output(*remote);
    ASSERT_EQ(remote->Wait(30s), 0);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) {
                                return line.find("Ignored the remembered controller") != std::string::npos;
                            }),
              1);
    ASSERT_TRUE(EverConnected(ReadBoards()));
    EXPECT_THAT(Remembered(), HasSubstr("uri = enet://" + lab->Address(0) + ":7777"));
}

} // namespace
} // namespace orvane::test
