// The link between the remote and the controller under loss, delay and a partition, made with
// nftables and vde in the lab's namespaces.
#include "WavFile.h"
#include "faults/FaultFixture.h"

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <fmt/format.h>
#include <gmock/gmock.h>
#include <iostream>
#include <thread>

namespace orvane::test {
namespace {

using namespace std::chrono_literals;

// Runs a scripted remote against a simulated controller in a lab network, disturbs the link
// between them, and judges the run from two records: the board dumps written on the remote's side
// and the commands logged by the simulator. A scenario times the patient changes, while an action
// script times the dumps, presses and quit, and the judging waits until the remote has exited.
// Patient names carry an index, so order can be checked in either record. The moment of the
// disturbance matters: delay is set before both sides start, loss before the remote starts, and
// the voice and partition tests wait for a connection first.
const std::vector<std::string> kKeys{"HelpMe", "Chest Pain", "Abdom Pain"};
// The boards are compared with these texts, not with kKeys, and the partition test counts the
// board as back only when it shows as many responses as there are entries here.
const std::vector<std::string> kLabels{"Help Me", "Chest Pain", "Abdominal Pain"};

// Timed events that replace the patient list with [P00], [P01], ... from `from` every `step`.
std::string PatientSequence(int count, double from, double step) {
    // The opening patient is deliberately not of the Pnn form, so PatientIndex gives -1 for it and
    // it never counts as one of the numbered lists. The names hold two digits: a count above 100
    // would produce "P100", which PatientIndex rejects for its length.
    std::string events = Patient("Start", "Adult_Male");
    for (int i = 0; i < count; ++i)
        events +=
            fmt::format("[[events]]\nat = {:.2f}\naction = \"sendPatients\"\n"
                        "patients = [{{ name = \"P{:02d}\", model = \"Adult_Male\", clothing = \"1\" }}]\n\n",
                        from + i * step, i);
    return events;
}

// The index of a one-patient list [Pnn], or -1.
int PatientIndex(const std::vector<std::string>& patients) {
    // "Start" fails on length and "Ann" on its first letter, so both give -1, as does an empty
    // list or one with several patients. The two characters after the P must be digits, because
    // stoi throws when it finds no number.
    if (patients.size() != 1 || patients[0].size() != 3 || patients[0][0] != 'P')
        return -1;
    // stoi reads base 10 by default, so the leading zero does no harm: "P08" gives 8.
    return std::stoi(patients[0].substr(1));
}

int PatientIndex(const std::string& name) {
    return PatientIndex(std::vector<std::string>{name});
}

// Returns one entry per logged call, in log order, so the size of the result doubles as the number
// of times the call arrived. Each matching event must have an "args" array long enough for the
// index, since the lookup on a const json value does not check it.
std::vector<std::string> CommandArguments(const std::vector<nlohmann::json>& events, const std::string& call,
                                          int argument) {
    std::vector<std::string> values;
    for (const auto& event : events)
        if (event.value("event", "") == "command" && event.value("call", "") == call) {
            const auto& value = event["args"][static_cast<std::size_t>(argument)];
            // An argument that is not a string still adds an empty entry, which keeps the count
            // right for callers that use only the size.
            values.push_back(value.is_string() ? value.get<std::string>() : "");
        }
    return values;
}

// Once connected, the remote stays connected: the link is declared lost only when nothing gets through.
void ExpectNeverLostAfterConnecting(const std::vector<Board>& boards) {
    const auto first =
        std::find_if(boards.begin(), boards.end(), [](const Board& b) { return b.connected(); });
    // A fatal failure here leaves only this helper; the calling test goes on to its next
    // statement.
    ASSERT_NE(first, boards.end()) << "the remote never connected";
    for (auto board = first; board != boards.end(); ++board)
        EXPECT_TRUE(board->connected())
            << "dump " << board->index << " shows the link lost: " << board->status;
}

// The patient lists the remote showed, in the order shown: each change in order, none skipped
// when every change must be seen, and the last one at the end.
void ExpectPatientListsInOrder(const std::vector<Board>& boards, int count, bool everyOneSeen) {
    // Dumps come faster than the lists change, so repeats of the same list are folded into one and
    // boards without a numbered patient are passed over. Dumps showing Start, P00, P00, P01, P03
    // give 0, 1, 3.
    std::vector<int> seen;
    for (const auto& board : boards) {
        const int index = PatientIndex(board.patients);
        if (index >= 0 && (seen.empty() || seen.back() != index))
            seen.push_back(index);
    }
    ASSERT_FALSE(seen.empty()) << "no patient list arrived";
    // A gap such as 0, 1, 3 is still sorted and passes, while a step back such as 3, 2 fails.
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end())) << ::testing::PrintToString(seen);
    EXPECT_EQ(seen.back(), count - 1);
    if (everyOneSeen) {
        // Neighbours in the sequence differ, so once it is sorted, each index appears once. Ending
        // at count - 1 with exactly count entries then means that no list was missed.
        EXPECT_EQ(seen.size(), static_cast<std::size_t>(count)) << ::testing::PrintToString(seen);
    }
}

class LossyLink : public FaultFixture, public ::testing::WithParamInterface<int> {};

// The loss is in force before the remote starts, so connecting, building the board and sending
// commands all have to work through it. Lists may go unseen under loss, hence the check for order
// alone, but each response press made on a built board must arrive exactly once.
TEST_P(LossyLink, ReliableCallsArriveInOrderAndTheLinkHolds) {
    if (!MakeLab())
        GTEST_SKIP() << lab->problem();
    if (!NetworkLab::HaveCommand("nft"))
        GTEST_SKIP() << "nftables (nft) is not installed";
    linkTimeout = 3.0;
    discoveryInterval = 0.5;
    constexpr int kLists = 40;
    constexpr int kPresses = 40;
    const std::string scenario =
        WriteScenario("s.toml", {kKeys, kLabels, {"Bay"}, PatientSequence(kLists, 8, 0.25)});
    // Presses start once the board has had time to come even over a bad link; the patient button
    // press follows each new list, so the commands carry the list's order back.
    std::string actions = DumpSeries(0.5, 25, 0.1, folder.string());
    // The lists are due at 8.00, 8.25 and so on up to 17.75, and the presses at 8.15, 8.40 and so
    // on, each 0.15 s after its list on the nominal schedule.
    for (int i = 0; i < kLists; ++i)
        actions += fmt::format("{:.2f} press {}\n", 8.15 + i * 0.25, kPatientButtonPath);
    // A dump just before each response press tells whether the press met a board.
    for (int i = 0; i < kPresses; ++i)
        actions += fmt::format("{0:.2f} dump {1}/press-{2:03d}.json\n{0:.2f} press {3}\n", 12.0 + i * 0.25,
                               folder.string(), i, kResponseButtonPath);
    actions += "25.5 quit\n";

    auto sim = StartSimulator(scenario, "events.jsonl");
    ASSERT_TRUE(lab->SetLoss(1, GetParam())) << "nftables refused the loss rule";
    auto remote = StartRemote(actions);
    ASSERT_EQ(remote->Wait(45s), 0);
    sim.reset();

    const auto boards = ReadBoards();
    ExpectNeverLostAfterConnecting(boards);
    ExpectPatientListsInOrder(boards, kLists, false);
    const auto built =
        std::find_if(boards.begin(), boards.end(), [](const Board& b) { return !b.responses.empty(); });
    ASSERT_NE(built, boards.end()) << "the board was never built";
    const auto pressBoards = ReadBoards("press");
    // A press on a board without responses sends nothing, so only presses whose dump shows
    // responses are expected in the simulator's log. At least 20 of the 40 must qualify, or the
    // exact comparison below would prove little.
    const auto pressed = std::count_if(pressBoards.begin(), pressBoards.end(),
                                       [](const Board& b) { return !b.responses.empty(); });
    ASSERT_GE(pressed, kPresses / 2) << "the board came too late for most presses";

    const auto events = ReadEvents("events.jsonl");
    EXPECT_EQ(CommandArguments(events, "CmdResponseTrigger", 1).size(), static_cast<std::size_t>(pressed));
    // A late list makes a press choose the previous patient again, so 5, 5, 6 is valid and only a
    // step back fails. A press that still meets "Start" gives -1, which sorts before the numbered
    // patients.
    std::vector<int> chosen;
    for (const auto& name : CommandArguments(events, "CmdSetActivePatientFromOrvaneTalk", 0))
        chosen.push_back(PatientIndex(name));
    EXPECT_TRUE(std::is_sorted(chosen.begin(), chosen.end())) << ::testing::PrintToString(chosen);
    EXPECT_GE(chosen.size(), static_cast<std::size_t>(kLists / 2))
        << "most patient presses should have arrived";
    std::cout << fmt::format(
        "loss {}%: board after {:.1f} s, {} patient choices for {} lists, {} response presses\n", GetParam(),
        0.5 + built->index * 0.1, chosen.size(), kLists,
        CommandArguments(events, "CmdResponseTrigger", 1).size());
}

INSTANTIATE_TEST_SUITE_P(Percent, LossyLink, ::testing::Values(5, 20, 50));

// RMS of each 20 ms frame of 48 kHz audio.
std::vector<float> FrameLevels(const std::vector<float>& samples) {
    // 48000 / 50 is 960 samples. A trailing partial frame is dropped, so 2000 samples give two
    // levels and fewer than 960 give none.
    constexpr std::size_t kFrame = 48000 / 50;
    std::vector<float> levels;
    for (std::size_t start = 0; start + kFrame <= samples.size(); start += kFrame) {
        double sum = 0;
        for (std::size_t i = start; i < start + kFrame; ++i)
            sum += samples[i] * samples[i];
        levels.push_back(static_cast<float>(std::sqrt(sum / kFrame)));
    }
    return levels;
}

// The remote talks (the talk control held, a steady tone in its microphone through SDL's disk
// driver) over a link that loses packets once it is up: the controller still records its voice,
// about as long as it was held, with frames lost on the way but no long silence.
class LossyVoice : public FaultFixture, public ::testing::WithParamInterface<int> {};

TEST_P(LossyVoice, VoiceDegradesButKeepsPlaying) {
    if (!MakeLab())
        GTEST_SKIP() << lab->problem();
    if (!NetworkLab::HaveCommand("nft"))
        GTEST_SKIP() << "nftables (nft) is not installed";
    if (!NetworkLab::HaveCommand("sox"))
        GTEST_SKIP() << "sox is not installed";
    linkTimeout = 3.0;
    discoveryInterval = 0.5;
    constexpr double kHoldFrom = 6.0;
    constexpr double kHoldSeconds = 6.0;
    // A sine of amplitude 0.3 has an RMS of 0.3 / √2, about 0.21. RMS falls with the square root
    // of the share of sound in a frame, so a frame still counts as loud when only about 6 % of it
    // carries the tone.
    constexpr float kLoud = 0.05f; // the tone's frames are at 0.21
    const std::string microphone = Path("microphone.raw");
    // The file is raw samples without a header, so nothing in it tells the reader its rate,
    // channels or sample format. Its 30 s outlast the script, which quits at 13.5 s.
    ASSERT_TRUE(NetworkLab::Shell(fmt::format(
        "sox -n -r 48000 -c 1 -e floating-point -b 32 -t raw {} synth 30 sine 440 vol 0.3", microphone)));
    const std::string scenario =
        WriteScenario("s.toml", {kKeys, kLabels, {"Bay"}, Patient("Ann", "Adult_Male")});
    auto sim = StartSimulator(scenario, "events.jsonl", {"--record-voice", Path("voice")});
    const std::string actions = fmt::format(
        "{0:.2f} dump {1}/hold.json\n{0:.2f} hold Canvas/Talk\n{2:.2f} release Canvas/Talk\n{3:.2f} quit\n",
        kHoldFrom, folder.string(), kHoldFrom + kHoldSeconds, kHoldFrom + kHoldSeconds + 1.5);
    // The remote inherits the environment: its microphone reads the file, its output goes nowhere.
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILEIN", microphone.c_str(), 1);
    ::setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    auto remote = StartRemote(actions);
    const auto started = std::chrono::steady_clock::now();
    // Clearing the variables once the remote has started keeps them from processes started later
    // by this test program. The simulator was started before they were set.
    for (const char* name : {"SDL_AUDIODRIVER", "SDL_DISKAUDIOFILEIN", "SDL_DISKAUDIOFILE"})
        ::unsetenv(name);
    // The loss begins once the board is set up: connecting over a bad link takes a varying time
    // (LossyLink judges that), talking over it is what is judged here.
    ASSERT_TRUE(WaitForCommand("events.jsonl", "CmdResendHololensList", 5s)) << "the remote did not connect";
    ASSERT_TRUE(lab->SetLoss(1, GetParam())) << "nftables refused the loss rule";
    // With the hold at 6 s, the loss has to be in place within 5 s of the remote's start, leaving
    // a second before the talking begins.
    ASSERT_LT(std::chrono::steady_clock::now() - started, std::chrono::duration<double>(kHoldFrom - 1))
        << "the loss began too close to the talking";
    ASSERT_EQ(remote->Wait(30s), 0);
    sim->Signal(SIGTERM); // the recording's header is written as the simulator stops
    ASSERT_EQ(sim->Wait(10s), 0);

    const auto atHold = ReadBoard(Path("hold.json"));
    ASSERT_TRUE(atHold && atHold->connected()) << "the remote was not connected when it began to talk";
    std::vector<std::filesystem::path> recordings;
    for (const auto& entry : std::filesystem::directory_iterator(Path("voice")))
        recordings.push_back(entry.path());
    ASSERT_EQ(recordings.size(), 1u) << "one speaker, one recording";
    const auto heard = ReadWav(recordings.front());
    ASSERT_TRUE(heard.audio) << heard.error;
    ASSERT_EQ(heard.audio->frequency, 48000);
    const double seconds = static_cast<double>(heard.audio->samples.size()) / 48000;
    EXPECT_NEAR(seconds, kHoldSeconds, 1.0) << "the recording should last about as long as the talk was held";

    const std::vector<float> levels = FrameLevels(heard.audio->samples);
    const auto loud = std::count_if(levels.begin(), levels.end(), [&](float level) { return level > kLoud; });
    std::size_t quietRun = 0;
    std::size_t longestQuiet = 0;
    // Counts consecutive frames at or below the threshold, starting again at each loud one. At 20
    // ms a frame, the limit of 0.5 s allows a run of 25 quiet frames, and 26 fail.
    for (float level : levels) {
        quietRun = level > kLoud ? 0 : quietRun + 1;
        longestQuiet = std::max(longestQuiet, quietRun);
    }
    // An empty recording gets a share of 0 instead of a division by zero, and so fails the check
    // below, which the longest silence alone would let through.
    const double loudShare =
        levels.empty() ? 0 : static_cast<double>(loud) / static_cast<double>(levels.size());
    EXPECT_GT(loudShare, 0.3) << "too little of the voice arrived";
    EXPECT_LE(longestQuiet * 0.02, 0.5) << "the voice stopped for a while";
    std::cout << fmt::format("voice at {}% loss: {:.2f} s recorded for {:.1f} s held, {:.0f} % of its 20 ms "
                             "frames audible, longest silence {:.2f} s\n",
                             GetParam(), seconds, kHoldSeconds, 100 * loudShare, longestQuiet * 0.02);
}

INSTANTIATE_TEST_SUITE_P(Percent, LossyVoice, ::testing::Values(5, 20, 50));

class LinkFault : public FaultFixture {};

TEST_F(LinkFault, PartitionShowsReconnectWithinTheTimeoutAndHealsByItself) {
    if (!MakeLab())
        GTEST_SKIP() << lab->problem();
    if (!NetworkLab::HaveCommand("nft"))
        GTEST_SKIP() << "nftables (nft) is not installed";
    linkTimeout = 2.0;
    discoveryInterval = 0.3;
    const std::string scenario =
        WriteScenario("s.toml", {kKeys, kLabels, {"Bay"}, Patient("Ann", "Adult_Male")});
    auto sim = StartSimulator(scenario, "events.jsonl");
    auto remote = StartRemote(DumpSeries(0.5, 22, 0.1, folder.string()) + "22.5 quit\n");
    ASSERT_TRUE(WaitForCommand("events.jsonl", "CmdResendHololensList", 15s));
    std::this_thread::sleep_for(2s); // the board is built

    // Both marks use the file clock because they are compared with the write times of the dumps.
    // Each is taken just before its link change, so the measured times include the change itself.
    const auto partitioned = std::filesystem::file_time_type::clock::now();
    ASSERT_TRUE(lab->SetLoss(1, 100));
    // With a timeout of 2 s the partition lasts 5 s, long enough for the loss to be noticed and
    // for dumps to show that the remote stays disconnected.
    std::this_thread::sleep_for(std::chrono::duration<double>(2.5 * linkTimeout));
    const auto healed = std::filesystem::file_time_type::clock::now();
    ASSERT_TRUE(lab->SetLoss(1, 0));
    ASSERT_EQ(remote->Wait(40s), 0);

    const auto boards = ReadBoards();
    // Boards dumped before the partition are excluded, since the remote also shows no connection
    // while it starts up.
    auto lost = std::find_if(boards.begin(), boards.end(),
                             [&](const Board& b) { return b.written > partitioned && !b.connected(); });
    ASSERT_NE(lost, boards.end()) << "the partition was never noticed";
    EXPECT_THAT(lost->status, ::testing::StartsWith(kReconnectStatus));
    EXPECT_TRUE(lost->responses.empty() && lost->headsets.empty()) << "the lost board still shows buttons";
    const double noticed = std::chrono::duration<double>(lost->written - partitioned).count();
    // Within the timeout, allowing one dump interval and scheduling.
    EXPECT_LE(noticed, linkTimeout + 0.4);
    for (auto board = lost; board != boards.end() && board->written < healed; ++board)
        EXPECT_FALSE(board->connected()) << "dump " << board->index << " connected during the partition";

    // Being connected is not enough: the full set of responses must be back, so the recovery time
    // covers rebuilding the board as well as finding the controller.
    auto back = std::find_if(boards.begin(), boards.end(), [&](const Board& b) {
        return b.written > healed && b.connected() && b.responses.size() == kLabels.size();
    });
    ASSERT_NE(back, boards.end()) << "the remote did not recover after the partition healed";
    EXPECT_THAT(boards.back().responses, ::testing::UnorderedElementsAreArray(kLabels));
    EXPECT_EQ(boards.back().headsets.size(), 1u);
    const double recovered = std::chrono::duration<double>(back->written - healed).count();
    RecordProperty("noticed_ms", static_cast<int>(noticed * 1000));
    RecordProperty("recovered_ms", static_cast<int>(recovered * 1000));
    std::cout << fmt::format(
        "partition: reconnect status after {:.0f} ms (timeout {:.0f} ms); board back {:.0f} ms "
        "after healing\n",
        noticed * 1000, linkTimeout * 1000, recovered * 1000);
}

TEST_F(LinkFault, DelayAndJitterTheBoardFollowsEveryChange) {
    if (!MakeLab())
        GTEST_SKIP() << lab->problem();
    if (!NetworkLab::HaveCommand("vde_switch") || !NetworkLab::HaveCommand("wirefilter"))
        GTEST_SKIP() << "vde-switch and vde-wirefilter are not installed";
    linkTimeout = 3.0;
    discoveryInterval = 0.5;
    constexpr int kLists = 10;
    ASSERT_TRUE(lab->SetDelay(1, 100ms, 50ms));
    std::string roundTrip;
    NetworkLab::Shell(
        fmt::format("ip netns exec {} ping -c 5 -i 0.2 -q {}", lab->Namespace(1), lab->Address(0)),
        &roundTrip);
    // The leading space matters, because "100% packet loss" also contains "0% packet loss".
    ASSERT_THAT(roundTrip, ::testing::HasSubstr(" 0% packet loss"))
        << "the delayed link does not carry: " << roundTrip;

    const std::string scenario =
        WriteScenario("s.toml", {kKeys, kLabels, {"Bay"}, PatientSequence(kLists, 6, 1.0)});
    auto sim = StartSimulator(scenario, "events.jsonl");
    // The lists change once a second from 6 s to 15 s and a dump is due every 0.1 s, so each list
    // should show in several dumps and none may be skipped. The single press comes after the last
    // list, with 2.5 s left for its command to cross the delayed link.
    auto remote = StartRemote(DumpSeries(0.5, 19, 0.1, folder.string()) + "17.0 press " +
                              kResponseButtonPath + "\n19.5 quit\n");
    ASSERT_EQ(remote->Wait(40s), 0);
    sim.reset();

    const auto boards = ReadBoards();
    ExpectNeverLostAfterConnecting(boards);
    ExpectPatientListsInOrder(boards, kLists, true);
    EXPECT_THAT(boards.back().responses, ::testing::UnorderedElementsAreArray(kLabels));
    EXPECT_EQ(CommandArguments(ReadEvents("events.jsonl"), "CmdResponseTrigger", 1).size(), 1u);
    const auto summary = roundTrip.rfind("rtt");
    std::cout << "delay 100 ms ± 50 ms each way: "
              << (summary == std::string::npos ? roundTrip : roundTrip.substr(summary)) << '\n';
}

} // namespace
} // namespace orvane::test
