// Fifty remotes on five hosts connected to one controller at once, each firing responses: every
// press that met a board reaches the controller.
#include "faults/FaultFixture.h"

#include <fmt/format.h>
#include <fstream>
#include <gmock/gmock.h>
#include <iostream>
#include <set>

namespace orvane::test {
namespace {

using namespace std::chrono_literals;

constexpr int kHosts = 5;
constexpr int kRemotesPerHost = 10;
constexpr int kPressesEach = 6;

class ManyRemotes : public FaultFixture {};

TEST_F(ManyRemotes, FiftyRemotesAllReachTheController) {
    // Remotes run on hosts 1 to 5, so the lab needs six hosts and index 0 stays free of them.
    if (!MakeLab(kHosts + 1))
        GTEST_SKIP() << lab->problem();
    linkTimeout = 3.0;
    discoveryInterval = 0.5;
    const std::string scenario = WriteScenario(
        "s.toml",
        {{"HelpMe", "Chest Pain"}, {"Help Me", "Chest Pain"}, {"Bay"}, Patient("Ann", "Adult_Male")});
    auto sim = StartSimulator(scenario, "events.jsonl");

    std::vector<std::unique_ptr<ChildProcess>> remotes;
    for (int host = 1; host <= kHosts; ++host)
        for (int i = 0; i < kRemotesPerHost; ++i) {
            const std::string name = fmt::format("r{}-{}", host, i);
            std::string actions;
            // Each round writes two lines with the same time, the dump first, so the file shows
            // the board as it stood just before the press. The times run from 8.00 to 10.50 in
            // half seconds; k = 3 gives a dump to r1-0-press-3.json and a press, both at 9.50.
            for (int k = 0; k < kPressesEach; ++k)
                actions += fmt::format("{0:.2f} dump {1}/{2}-press-{3}.json\n{0:.2f} press {4}\n",
                                       8.0 + k * 0.5, folder.string(), name, k, kResponseButtonPath);
            actions += "12.0 quit\n";
            const std::string actionsFile = Path(name + ".txt");
            // The unnamed stream is destroyed at the end of this statement, which flushes and
            // closes the file before the child that reads it is started.
            std::ofstream(actionsFile) << actions;
            remotes.push_back(std::make_unique<ChildProcess>(lab->On(
                host, {ORVANE_TALK, "--headless", "--actions", actionsFile, "--set",
                       "discovery.handshake=" + handshake, "--set",
                       "discovery.broadcastAddress=" + lab->BroadcastAddress(), "--set",
                       "discovery.interval=0.5", "--set", "logLevel=error", "--set", "deviceId=" + name})));
        }
    for (auto& remote : remotes)
        EXPECT_EQ(remote->Wait(40s), 0);
    // Released after the last remote has been waited for and before events.jsonl is read, so the
    // counts below start from a finished run.
    sim.reset();

    int pressesMet = 0;
    int remotesWithBoard = 0;
    for (int host = 1; host <= kHosts; ++host)
        for (int i = 0; i < kRemotesPerHost; ++i) {
            int met = 0;
            for (int k = 0; k < kPressesEach; ++k) {
                const auto board = ReadBoard(Path(fmt::format("r{}-{}-press-{}.json", host, i, k)));
                // A board that could not be read, or one without responses, adds 0; otherwise the
                // condition adds 1.
                met += board && !board->responses.empty();
            }
            pressesMet += met;
            remotesWithBoard += met > 0;
        }
    // A set, so a client id that connects more than once still counts as one remote.
    std::set<int> clients;
    int triggers = 0;
    for (const auto& event : ReadEvents("events.jsonl")) {
        if (event.value("event", "") == "connect")
            clients.insert(event.value("client", 0));
        if (event.value("event", "") == "command" && event.value("call", "") == "CmdResponseTrigger")
            ++triggers;
    }
    EXPECT_EQ(clients.size(), static_cast<std::size_t>(kHosts * kRemotesPerHost))
        << "not every remote connected";
    EXPECT_EQ(remotesWithBoard, kHosts * kRemotesPerHost) << "some remotes never got their board";
    // Equality works in both directions: a lost press fails, and so does a trigger from a press
    // that met no board. If all 50 remotes met a board on all six presses, both sides would be
    // 300.
    EXPECT_EQ(triggers, pressesMet) << "presses were lost";
    std::cout << fmt::format(
        "{} remotes: {} connected, {} with a board, {} of {} presses met a board, {} arrived\n",
        kHosts * kRemotesPerHost, clients.size(), remotesWithBoard, pressesMet,
        kHosts * kRemotesPerHost * kPressesEach, triggers);
}

} // namespace
} // namespace orvane::test
