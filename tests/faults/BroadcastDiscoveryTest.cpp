// The remote finds the controller with the limited broadcast 255.255.255.255, as it does on a real
// network: the controller simulator on one test host, the headless remote on another, joined by the
// lab's bridge. The broadcast stays inside the lab: the remote's namespace has only its veth to
// the lab's switch namespace, whose bridge joins nothing but the lab's hosts.
#include "faults/FaultFixture.h"

#include <algorithm>
#include <fmt/format.h>
#include <gmock/gmock.h>
#include <iostream>

namespace orvane::test {
namespace {

using ::testing::ElementsAre;
using namespace std::chrono_literals;

constexpr double kFirstDump = 0.5;
constexpr double kDumpStep = 0.1;

class BroadcastDiscovery : public FaultFixture {};

TEST_F(BroadcastDiscovery, FindsTheControllerThroughTheLimitedBroadcast) {
    if (!MakeLab())
        GTEST_SKIP() << lab->problem();
    ASSERT_TRUE(lab->RouteLimitedBroadcast(1)) << "cannot route 255.255.255.255 out of the remote's link";
    broadcastAddress = "255.255.255.255";
    auto sim = StartSimulator(ORVANE_EXAMPLE_SCENARIO, "events.jsonl");
    auto remote = StartRemote(DumpSeries(kFirstDump, 5.0, kDumpStep, folder.string()) + "5.2 quit\n");
    ASSERT_EQ(remote->Wait(30s), 0);
    sim.reset(); // ends the event log

    const auto boards = ReadBoards();
    const auto connected =
        std::find_if(boards.begin(), boards.end(), [](const Board& board) { return board.connected(); });
    ASSERT_TRUE(connected != boards.end()) << "the remote never connected through 255.255.255.255";
    const Board& last = boards.back();
    EXPECT_TRUE(last.connected()) << last.status;
    EXPECT_THAT(last.patients, ElementsAre("John Carter", "Leo Baker", "Maria Lopez", "Ava Newborn"));
    EXPECT_THAT(last.responses, ElementsAre("I Can't Breathe", "Help Me", "Seizure Sounds", "Chest Pain",
                                            "Abdominal Pain", "Don't Feel So Good"));
    EXPECT_THAT(last.headsets, ElementsAre("HoloLens Bay 1", "HoloLens Bay 2"));

    int connects = 0;
    std::vector<std::string> announcedAddresses;
    for (const auto& event : ReadEvents("events.jsonl")) {
        connects += event.value("event", "") == "connect";
        if (event.value("call", "") == "CmdAddDevice")
            announcedAddresses.push_back(event["args"].at(2).get<std::string>());
    }
    EXPECT_EQ(connects, 1);
    // The remote announces the address it reached the controller from: its own host in the lab.
    EXPECT_THAT(announcedAddresses, ElementsAre(lab->Address(1)));

    const auto built =
        std::find_if(connected, boards.end(), [](const Board& board) { return !board.responses.empty(); });
    if (built != boards.end())
        std::cout << fmt::format("through 255.255.255.255: connected by {:.1f} s, board built by {:.1f} s "
                                 "after the remote's start\n",
                                 kFirstDump + connected->index * kDumpStep,
                                 kFirstDump + built->index * kDumpStep);
}

} // namespace
} // namespace orvane::test
