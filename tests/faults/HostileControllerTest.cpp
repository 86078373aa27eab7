// A controller that speaks the wire but sends garbage, impossible counts, unknown calls, hostile
// payloads and floods: the remote drops and logs it, keeps its board as the last valid answers
// left it, and a press still reaches the controller during the flood.
#include "faults/FaultFixture.h"

#include <algorithm>
#include <fmt/format.h>
#include <fstream>
#include <gmock/gmock.h>
#include <iostream>
#include <thread>

namespace orvane::test {
namespace {

using namespace std::chrono_literals;

constexpr int kFloodRate = 10000;
constexpr int kFloodSeconds = 10;
constexpr double kFirstPress = 3.0;
constexpr double kPressStep = 0.5;
constexpr int kPresses = 34; // 3 s to 19.5 s
// A bounded log: every kind of drop writes a few lines a second and a summary of the rest.
constexpr std::size_t kBusiestSecondLines = 300;

class HostileController : public FaultFixture {};

TEST_F(HostileController, RemoteDropsItAllAndStaysResponsive) {
    if (!MakeLab())
        GTEST_SKIP() << lab->problem();
    ChildProcess hostile(
        lab->On(0, {ORVANE_HOSTILE_CONTROLLER, "--listen", lab->Address(0), "--handshake", handshake,
                    "--events", Path("events.jsonl"), "--rate", std::to_string(kFloodRate), "--flood-seconds",
                    std::to_string(kFloodSeconds)}));
    ASSERT_GT(ReadListeningPort(hostile, 10s), 0);

    // A dump just before each press gives the press's wall-clock time (the file's) and the board
    // the press met.
    std::string actions = DumpSeries(0.5, 21, 0.25, folder.string());
    for (int i = 0; i < kPresses; ++i) {
        const double at = kFirstPress + i * kPressStep;
        actions += fmt::format("{:.2f} dump {}/press-{:03d}.json\n{:.2f} press {}\n", at, folder.string(), i,
                               at, kResponseButtonPath);
    }
    actions += "21.5 quit\n";
    // The remote's log (both of its streams) is read here, each line stamped as it comes, and kept
    // in a file: the flood must not bury the test's output.
    const std::string logFile = Path("remote.log");
    std::vector<std::string> remoteCommand{"/bin/sh", "-c", "exec \"$@\" 2>&1", "remote"};
    const std::string actionsFile = Path("actions.txt");
    std::ofstream(actionsFile) << actions;
    for (const auto& part :
         {std::string(ORVANE_TALK), std::string("--headless"), std::string("--actions"), actionsFile,
          std::string("--set"), "discovery.handshake=" + handshake, std::string("--set"),
          "discovery.broadcastAddress=" + lab->BroadcastAddress(), std::string("--set"),
          std::string("discovery.interval=0.5"), std::string("--set"), std::string("logLevel=warning")})
        remoteCommand.push_back(part);
    ChildProcess remote(lab->On(1, remoteCommand));
    std::vector<std::chrono::steady_clock::time_point> lineTimes;
    std::size_t dropLines = 0;
    std::size_t summaryLines = 0;
    {
        std::ofstream log(logFile);
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        for (auto now = std::chrono::steady_clock::now(); now < deadline;
             now = std::chrono::steady_clock::now()) {
            const auto line =
                remote.ReadLine(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now));
            if (!line)
                break;
            lineTimes.push_back(std::chrono::steady_clock::now());
            dropLines += line->rfind("Dropped ", 0) == 0;
            summaryLines += line->rfind("... and ", 0) == 0;
            log << *line << '\n';
        }
    }
    ASSERT_EQ(remote.Wait(5s), 0) << "the remote did not run its actions to the end";
    hostile.Signal(SIGTERM);
    hostile.Wait(5s);

    const auto events = ReadEvents("events.jsonl");
    long long floodStart = 0;
    long long floodEnd = 0;
    std::vector<long long> arrivals;
    for (const auto& event : events) {
        if (event.value("event", "") == "phase" && event.value("name", "") == "flood")
            floodStart = event["us"];
        if (event.value("event", "") == "phase" && event.value("name", "") == "done") {
            floodEnd = event["us"];
            EXPECT_EQ(event["calls"], kFloodRate * kFloodSeconds);
        }
        if (event.value("event", "") == "command" && event.value("call", "") == "CmdResponseTrigger")
            arrivals.push_back(event["us"]);
    }
    ASSERT_GT(floodStart, 0) << "the attack never started";
    ASSERT_GT(floodEnd, 0) << "the flood never finished";

    // Every press that met the board reached the controller, in order; latency from the dump.
    std::vector<long long> pressTimes;
    for (int i = 0; i < kPresses; ++i) {
        const auto board = ReadBoard(Path(fmt::format("press-{:03d}.json", i)));
        ASSERT_TRUE(board) << "press " << i << " left no dump";
        if (board->responses.empty())
            continue;
        const auto written = std::chrono::file_clock::to_sys(board->written);
        pressTimes.push_back(
            std::chrono::duration_cast<std::chrono::microseconds>(written.time_since_epoch()).count());
    }
    ASSERT_EQ(arrivals.size(), pressTimes.size()) << "presses were lost";
    std::vector<double> floodLatencies;
    for (std::size_t i = 0; i < pressTimes.size(); ++i)
        if (pressTimes[i] > floodStart && pressTimes[i] < floodEnd)
            floodLatencies.push_back((arrivals[i] - pressTimes[i]) / 1000.0);
    ASSERT_GE(floodLatencies.size(), 10u) << "too few presses fell in the flood";
    std::sort(floodLatencies.begin(), floodLatencies.end());

    // The board is what the valid answers made it, throughout.
    for (const auto& board : ReadBoards()) {
        EXPECT_THAT(board.responses, ::testing::IsSubsetOf({"Help Me", "Chest Pain"}))
            << "dump " << board.index;
        EXPECT_THAT(board.headsets, ::testing::IsSubsetOf({"Bay"})) << "dump " << board.index;
        EXPECT_THAT(board.patients, ::testing::IsSubsetOf({"Ann"})) << "dump " << board.index;
        if (board.index > 10) {
            EXPECT_TRUE(board.connected()) << "dump " << board.index << ": " << board.status;
        }
    }
    const auto last = ReadBoards().back();
    EXPECT_THAT(last.responses, ::testing::UnorderedElementsAre("Help Me", "Chest Pain"));
    EXPECT_THAT(last.headsets, ::testing::ElementsAre("Bay"));
    EXPECT_THAT(last.patients, ::testing::ElementsAre("Ann"));

    // It said what it dropped, and how much more it held back, without drowning its log: the
    // busiest second of the log stays far below the flood's 10,000 drops.
    EXPECT_GT(dropLines, 0u) << "nothing dropped was logged";
    EXPECT_GT(summaryLines, 0u) << "the drops held back were not summed up";
    std::size_t busiestSecond = 0;
    for (std::size_t begin = 0, end = 0; end < lineTimes.size(); ++end) {
        while (lineTimes[end] - lineTimes[begin] >= 1s)
            ++begin;
        busiestSecond = std::max(busiestSecond, end - begin + 1);
    }
    EXPECT_LT(busiestSecond, kBusiestSecondLines) << "lines in the remote's busiest second of log";
    const auto logBytes = std::filesystem::file_size(logFile);
    std::cout << fmt::format(
        "hostile controller: {} calls in {} s; {} presses in the flood, latency median {:.1f} ms, "
        "worst {:.1f} ms; remote log {} lines ({} drops, {} summaries), {} KiB, busiest second {} lines\n",
        kFloodRate * kFloodSeconds, kFloodSeconds, floodLatencies.size(),
        floodLatencies[floodLatencies.size() / 2], floodLatencies.back(), lineTimes.size(), dropLines,
        summaryLines, logBytes / 1024, busiestSecond);
    RecordProperty("flood_press_median_ms", static_cast<int>(floodLatencies[floodLatencies.size() / 2]));
    RecordProperty("flood_press_worst_ms", static_cast<int>(floodLatencies.back()));
}

} // namespace
} // namespace orvane::test
