// The controller is killed and started again many times while the remote runs: each time the
// board is rebuilt from what the new controller sends, nothing of the previous board is left, and
// the remote's memory does not grow with the cycles.
#include "faults/FaultFixture.h"

#include <algorithm>
#include <array>
#include <csignal>
#include <fmt/format.h>
#include <gmock/gmock.h>
#include <iostream>
#include <thread>

namespace orvane::test {
namespace {

using ::testing::IsSubsetOf;
using Clock = std::chrono::steady_clock;

constexpr int kCycles = 100;

class ControllerRestart : public FaultFixture {};

TEST_F(ControllerRestart, RebuildsTheBoardEveryTimeAndKeepsItsMemory) {
    if (!MakeLab())
        GTEST_SKIP() << lab->problem();
    linkTimeout = 0.6;
    discoveryInterval = 0.1;
    // Two installations taking turns, so anything left over from the previous one shows.
    const std::array<ScenarioText, 2> scenarios{ScenarioText{{"HelpMe", "Chest Pain", "Seziure sounds"},
                                                             {"Help Me", "Chest Pain", "Seizure Sounds"},
                                                             {"Bay One", "Bay Two"},
                                                             Patient("Ann Lee", "Adult_Male")},
                                                ScenarioText{{"Abdom Pain", "ICantBreathe"},
                                                             {"Abdominal Pain", "I Can't Breathe"},
                                                             {"Bay Three"},
                                                             Patient("Sam Reed", "Adult_Male")}};
    const std::array<std::string, 2> files{WriteScenario("a.toml", scenarios[0]),
                                           WriteScenario("b.toml", scenarios[1])};

    auto remote = StartRemote(DumpSeries(0.5, 600, 0.1, folder.string()));
    long firstRss = 0;
    long lastRss = 0;
    std::vector<double> recoverySeconds;
    for (int cycle = 0; cycle < kCycles; ++cycle) {
        const std::string events = fmt::format("events-{:03d}.jsonl", cycle);
        const auto started = Clock::now();
        auto sim = StartSimulator(files[cycle % 2], events);
        ASSERT_TRUE(WaitForCommand(events, "CmdResendHololensList", std::chrono::seconds(15)))
            << "the remote did not come back in cycle " << cycle;
        recoverySeconds.push_back(std::chrono::duration<double>(Clock::now() - started).count());
        // Long enough for the answers to be applied and dumped a few times.
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        if (cycle == 0)
            firstRss = ResidentKiB(1);
        if (cycle == kCycles - 1)
            lastRss = ResidentKiB(1);
        sim->Signal(SIGKILL);
        sim->Wait(std::chrono::seconds(5));
        // The next controller starts once the remote has seen the loss, so each cycle shows it.
        std::this_thread::sleep_for(std::chrono::milliseconds(900));
    }
    remote->Signal(SIGTERM);
    ASSERT_EQ(remote->Wait(std::chrono::seconds(10)), 0);

    // Cut the dumps into connected stretches; each must show one installation's board only.
    const auto boards = ReadBoards();
    std::vector<std::vector<Board>> stretches;
    bool inStretch = false;
    for (const auto& board : boards) {
        if (board.connected()) {
            if (!inStretch)
                stretches.emplace_back();
            stretches.back().push_back(board);
        } else {
            EXPECT_TRUE(board.responses.empty() && board.headsets.empty())
                << "dump " << board.index << " shows buttons while not connected: " << board.status;
        }
        inStretch = board.connected();
    }
    ASSERT_EQ(stretches.size(), static_cast<std::size_t>(kCycles));
    for (std::size_t i = 0; i < stretches.size(); ++i) {
        const auto& expected = scenarios[i % 2];
        for (const auto& board : stretches[i]) {
            EXPECT_THAT(board.responses, IsSubsetOf(expected.labels))
                << "cycle " << i << " dump " << board.index;
            EXPECT_THAT(board.headsets, IsSubsetOf(expected.headsets))
                << "cycle " << i << " dump " << board.index;
        }
        EXPECT_EQ(stretches[i].back().responses.size(), expected.labels.size()) << "cycle " << i;
        EXPECT_EQ(stretches[i].back().headsets.size(), expected.headsets.size()) << "cycle " << i;
    }

    std::sort(recoverySeconds.begin(), recoverySeconds.end());
    RecordProperty("cycles", kCycles);
    RecordProperty("rss_first_kib", static_cast<int>(firstRss));
    RecordProperty("rss_last_kib", static_cast<int>(lastRss));
    RecordProperty("recovery_median_ms",
                   static_cast<int>(recoverySeconds[recoverySeconds.size() / 2] * 1000));
    std::cout << fmt::format(
        "restart cycles: {}; RSS after first {} KiB, after last {} KiB; recovery median {:.0f} "
        "ms, worst {:.0f} ms\n",
        kCycles, firstRss, lastRss, recoverySeconds[recoverySeconds.size() / 2] * 1000,
        recoverySeconds.back() * 1000);
#if defined(__SANITIZE_ADDRESS__)
    std::cout << "memory growth not judged under AddressSanitizer (its quarantine holds freed memory)\n";
#else
    ASSERT_GT(firstRss, 0);
    EXPECT_LE(lastRss, firstRss * 105 / 100) << "the remote's memory grew over the restarts";
#endif
}

} // namespace
} // namespace orvane::test
