/*
 * Tests the headset simulator on two levels. The first tests call its parts directly: listen
 * addresses, the login, the looping MP4 clip, the battery and the silence schedule. The others
 * start the real program as a child process on loopback ports picked by the system, read those
 * ports from it, and then act as HTTP clients with the credentials it was started with. Signals
 * take it off the air, bring it back or end it, and its exit code is checked. Because the child
 * runs on its own clock, states are waited for within time limits.
 */
#include "BasicAuth.h"
#include "ListenAddress.h"
#include "LoopingClip.h"
#include "PortalSilence.h"
#include "SimulatedBattery.h"
#include "support/ChildProcess.h"

#include <csignal>
#include <fstream>
#include <gtest/gtest.h>
#include <httplib.h>
#include <iterator>
#include <nlohmann/json.hpp>

namespace orvane {
namespace {

using namespace std::chrono_literals;

// Handed to the simulator by Start and sent by the clients below, so both sides have to use the
// same pair.
constexpr const char* kUser = "operator";
constexpr const char* kPassword = "Portal-Secret-7";

// A file that can't be opened gives an empty vector, so the caller has to check the size.
std::vector<std::uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Reads a big-endian number, as MP4 boxes store them: 00 00 01 2C is 300. There is no bounds
// check, so four bytes must exist from `at` on. Each shifted byte is widened first, as a shift by
// 24 could overflow a signed int.
std::uint32_t Read32(const std::vector<std::uint8_t>& bytes, size_t at) {
    return std::uint32_t(bytes[at]) << 24 | std::uint32_t(bytes[at + 1]) << 16 |
           std::uint32_t(bytes[at + 2]) << 8 | bytes[at + 3];
}

TEST(ListenAddressTest, ParsesAndClassifies) {
    struct Case {
        const char* text;
        bool valid;
        bool loopback;
    };
    for (Case c : {Case{"127.0.0.1:8080", true, true}, Case{"127.5.6.7:0", true, true},
                   Case{"10.0.0.5:80", true, false}, Case{"0.0.0.0:80", true, false},
                   Case{"localhost:80", false, false}, Case{"127.0.0.1", false, false},
                   Case{"127.0.0.1:65536", false, false}, Case{"127.0.0.1:8x", false, false},
                   Case{"127.0.0.1:", false, false}}) {
        std::string error;
        std::optional<ListenAddress> address = ListenAddress::Parse(c.text, error);
        // A refusal must come with an error text, since that is the only explanation the caller
        // gets.
        EXPECT_EQ(address.has_value(), c.valid) << c.text;
        if (address)
            EXPECT_EQ(address->IsLoopback(), c.loopback) << c.text;
        else
            EXPECT_FALSE(error.empty()) << c.text;
    }
}

// The whole header value has to match: one padding sign missing or one character more is refused.
// The short pairs cover the three ways Base64 can end: "ab:" is 3 bytes and needs no padding, "a:"
// is 2 and needs one sign, ":" is 1 and needs two.
TEST(BasicAuthTest, AcceptsOnlyTheExactCredentials) {
    BasicAuth auth("Aladdin", "open sesame");
    EXPECT_TRUE(auth.Accepts("Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ=="));
    EXPECT_FALSE(auth.Accepts("Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ"));
    EXPECT_FALSE(auth.Accepts("Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==x"));
    EXPECT_FALSE(auth.Accepts(""));
    EXPECT_TRUE(BasicAuth("ab", "").Accepts("Basic YWI6")); // "ab:", no padding
    EXPECT_TRUE(BasicAuth("a", "").Accepts("Basic YTo="));
    EXPECT_TRUE(BasicAuth("", "").Accepts("Basic Og=="));
}

TEST(LoopingClipTest, LaterLoopsContinueTheTimeline) {
    std::string error;
    std::optional<LoopingClip> clip = LoopingClip::Load(ORVANE_TEST_CLIP_FOLDER "/live_med.mp4", error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->FragmentCount(), 300u); // 10 s at 30 fps, one fragment per frame
    EXPECT_NEAR(clip->DurationSeconds(), 10.0, 0.1);
    EXPECT_DOUBLE_EQ(clip->FragmentStart(0, 0), 0.0);
    EXPECT_NEAR(clip->FragmentStart(0, 30), 1.0, 0.05);
    // Fragment 30 of loop 2 comes after two full passes, at about 2 * 10 + 1 = 21 s. A player sees
    // time run on and not jump back to 0.
    EXPECT_DOUBLE_EQ(clip->FragmentStart(2, 30), 2 * clip->DurationSeconds() + clip->FragmentStart(0, 30));

    std::vector<std::uint8_t> first, later;
    clip->WriteFragment(0, 5, first);
    clip->WriteFragment(3, 5, later);
    // Both must be equally long before they are compared byte by byte below.
    ASSERT_EQ(first.size(), later.size());
    // moof, then mfhd: its sequence number runs on across loops.
    ASSERT_EQ(std::string(first.begin() + 12, first.begin() + 16), "mfhd");
    // The sequence number sits at 20: 8 bytes of moof header, 8 of mfhd header (its type at 12), 4
    // of version and flags. It counts from 1, so fragment 5 carries 6, and the same fragment in
    // loop 3 carries 3 * 300 + 6 = 906.
    EXPECT_EQ(Read32(first, 20), 6u);
    EXPECT_EQ(Read32(later, 20), 3 * 300 + 6u);
    size_t differing = 0;
    for (size_t i = 0; i < first.size(); ++i)
        differing += first[i] != later[i];
    EXPECT_GT(differing, 1u);  // the decode times moved too
    EXPECT_LE(differing, 24u); // and nothing but the sequence number and the decode times changed
}

// The width and height of the clip's video track: the first track header (tkhd) with a size.
std::pair<std::uint32_t, std::uint32_t> VideoSize(const std::vector<std::uint8_t>& header) {
    // The bytes are copied into a string only to search them for the box type.
    const std::string text(header.begin(), header.end());
    for (size_t at = text.find("tkhd"); at != std::string::npos; at = text.find("tkhd", at + 4)) {
        // After the type: version and flags, four times and ids, 8 reserved, 8 of layer, group,
        // volume, 36 of matrix; then width and height in 16.16 fixed point (version 0).
        const size_t size = at + 80;
        // Both numbers must lie inside the header before they are read. A track without a picture,
        // such as sound, has width 0 and is passed over. The shift drops the fraction: 854 is
        // stored as 854 * 65536.
        if (size + 8 <= header.size() && Read32(header, size) != 0)
            return {Read32(header, size) >> 16, Read32(header, size + 4) >> 16};
    }
    // No track with a size was found; this matches none of the expected sizes.
    return {0, 0};
}

TEST(LoopingClipTest, TheClipsHaveTheShapesOfAHeadsetsStreams) {
    struct Case {
        const char* name;
        std::pair<std::uint32_t, std::uint32_t> size;
        size_t framesIn10Seconds;
    };
    // The medium stream runs at 30 frames a second and the low one at 15, so 10 s hold 300 and 150
    // fragments.
    for (Case c : {Case{"live_med.mp4", {854, 480}, 300}, Case{"live_low.mp4", {428, 240}, 150}}) {
        std::string error;
        std::optional<LoopingClip> clip =
            LoopingClip::Load(std::string(ORVANE_TEST_CLIP_FOLDER "/") + c.name, error);
        ASSERT_TRUE(clip) << error;
        EXPECT_EQ(VideoSize(clip->Header()), c.size) << c.name;
        EXPECT_EQ(clip->FragmentCount(), c.framesIn10Seconds) << c.name; // one frame per fragment
        EXPECT_NEAR(clip->DurationSeconds(), 10.0, 0.1) << c.name;
        // A tenth of the 10 s clip is one second: fragment 30 of the medium clip, 15 of the low
        // one.
        EXPECT_TRUE(clip->StartsWithKeyframe(c.framesIn10Seconds / 10)) << c.name; // every second
    }
}

TEST(LoopingClipTest, CutsPiecesAtKeyframesOrByLength) {
    std::string error;
    std::optional<LoopingClip> clip = LoopingClip::Load(ORVANE_TEST_CLIP_FOLDER "/live_med.mp4", error);
    ASSERT_TRUE(clip) << error;
    EXPECT_TRUE(clip->StartsWithKeyframe(0));
    EXPECT_TRUE(clip->StartsWithKeyframe(30)); // a keyframe every second
    EXPECT_FALSE(clip->StartsWithKeyframe(29));
    EXPECT_FALSE(clip->StartsWithKeyframe(31));
    struct Case {
        std::optional<double> seconds;
        size_t first;
        size_t end;
    };
    // PieceEnd returns the index after the piece's last fragment. Without a length the piece runs
    // to the next keyframe: from 30 to 60. With one it counts fragments at 30 a second: 0.5 s from
    // 0 ends at 15. A piece holds at least one fragment, so 0 s from 7 ends at 8, and it stops at
    // the clip's end: 3 s from 270 ends at 300, not 360.
    for (Case c : {Case{std::nullopt, 0, 30}, Case{std::nullopt, 30, 60}, Case{std::nullopt, 270, 300},
                   Case{1.0, 0, 30}, Case{1.0, 60, 90}, Case{2.0, 0, 60}, Case{0.5, 0, 15}, Case{0.0, 7, 8},
                   Case{3.0, 270, 300}, Case{20.0, 0, 300}}) {
        EXPECT_EQ(clip->PieceEnd(c.first, c.seconds), c.end)
            << c.first << " " << (c.seconds ? std::to_string(*c.seconds) : "keyframes");
    }
}

TEST(LoopingClipTest, RefusesWhatIsNotAFragmentedMp4) {
    std::vector<std::uint8_t> clip = ReadFile(ORVANE_TEST_CLIP_FOLDER "/live_low.mp4");
    // Guards the prefixes below: the longest takes 4096 bytes, and a missing clip would leave
    // none.
    ASSERT_GT(clip.size(), 4096u);
    // Prefixes of a real clip: nothing, less than one 8-byte box header, and two cuts further in.
    for (size_t length : {size_t(0), size_t(7), size_t(100), size_t(4096)}) {
        std::string error;
        EXPECT_FALSE(
            LoopingClip::Parse({clip.begin(), clip.begin() + static_cast<std::ptrdiff_t>(length)}, error))
            << length;
        EXPECT_FALSE(error.empty());
    }
    std::vector<std::uint8_t> oversized = clip;
    // This is the highest byte of the first box's size, so the box now claims about 2 GB.
    oversized[0] = 0x7f; // the ftyp box claims more bytes than the file has
    std::string error;
    EXPECT_FALSE(LoopingClip::Parse(oversized, error));
}

TEST(SimulatedBatteryTest, DrainsToTenPercentThenChargesToFullAndAgain) {
    struct Case {
        double start;
        double seconds;
        double percent;
        bool charging;
    };
    // 6 %/min down, 15 %/min up: from 100 to 10 takes 15 min, back to 100 takes 6 min.
    for (Case c : {Case{80, 0, 80, false}, Case{80, 60, 74, false}, Case{80, 710, 12.5, true},
                   Case{80, 701, 10.25, true}, Case{80, 760, 25, true}, Case{80, 1080, 98, false},
                   Case{80, 1120, 94, false}, Case{100, 0, 100, false}, Case{10, 0, 10, true},
                   Case{5, 0, 10, true}, Case{120, 0, 100, false}, Case{100, 1260 * 3 + 30, 97, false}}) {
        // From 80 % the drain takes 700 s to reach 10 %. At 710 s it has charged for 10 s at 0.25
        // % a second: 12.5 %. It is full at 700 + 360 = 1060 s, so 1080 s is 20 s into the next
        // drain: 98 %. A whole cycle takes 900 + 360 = 1260 s. Starts outside 10 to 100 are pulled
        // to the nearer end, and a start at 10 begins with charging.
        const BatteryReading reading = SimulatedBattery(c.start).At(c.seconds);
        SCOPED_TRACE(testing::Message() << c.start << " % after " << c.seconds << " s");
        EXPECT_EQ(reading.maximumCapacity, SimulatedBattery::kMaximumCapacity);
        // One unit of capacity is allowed for rounding.
        EXPECT_NEAR(reading.remainingCapacity, c.percent / 100 * SimulatedBattery::kMaximumCapacity, 1);
        EXPECT_EQ(reading.charging, c.charging);
        EXPECT_EQ(reading.acOnline, c.charging);
    }
    // The text is compared exactly, so the order of the keys counts too, and booleans are written
    // as 1 and 0.
    EXPECT_EQ(
        SimulatedBattery::Json({1650, 16500, true, true}),
        R"({"AcOnline":1,"BatteryPresent":1,"Charging":1,"MaximumCapacity":16500,"RemainingCapacity":1650})");
}

TEST(PortalSilenceTest, CyclesAndTogglesRoundTheCurrentState) {
    // Without a cycle the portal is on the air at any time until it is toggled.
    PortalSilence never;
    EXPECT_FALSE(never.SilentAt(0));
    EXPECT_FALSE(never.SilentAt(1e6));
    never.Toggle();
    EXPECT_TRUE(never.SilentAt(5));

    // 30 s on the air, then 10 s silent, repeating every 40 s. The start of a phase belongs to it:
    // silent at 30.0, back at 40.0. 69 s is 29 s into the second round and still answers; 70 s is
    // silent.
    PortalSilence cycling(PortalSilence::Cycle{30, 10});
    for (double seconds : {0.0, 29.9, 40.0, 69.0, 80.5})
        EXPECT_FALSE(cycling.SilentAt(seconds)) << seconds;
    for (double seconds : {30.0, 39.9, 70.0, 79.0})
        EXPECT_TRUE(cycling.SilentAt(seconds)) << seconds;
    // A toggle turns the current state round and the schedule goes on reversed: silent at 10 s,
    // answering at 35 s.
    cycling.Toggle();
    EXPECT_TRUE(cycling.SilentAt(10));
    EXPECT_FALSE(cycling.SilentAt(35));
}

class HeadsetSimProcessTest : public ::testing::Test {
protected:
    // Starts the simulator with the shared credentials, followed by the test's own arguments. A
    // test that needs other credentials or none has to build its own ChildProcess.
    std::unique_ptr<test::ChildProcess> Start(std::vector<std::string> extra = {}) {
        std::vector<std::string> arguments = {ORVANE_HEADSET_SIM, "--set",
                                              std::string("devicePortalUser=") + kUser, "--set",
                                              std::string("devicePortalPassword=") + kPassword};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        return std::make_unique<test::ChildProcess>(arguments);
    }
};

TEST_F(HeadsetSimProcessTest, ChallengesThenStreamsWithTheRightCredentials) {
    // Port 0 lets the system pick a free port, so test runs don't collide. The simulator reports
    // the ports it got, and they are read one at a time, once per --listen.
    auto sim = Start({"--listen", "127.0.0.1:0", "--listen", "127.0.0.1:0"});
    int first = test::ReadListeningPort(*sim, 30s);
    int second = test::ReadListeningPort(*sim, 30s);
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);
    ASSERT_NE(first, second);

    for (int port : {first, second}) {
        httplib::Client client("127.0.0.1", port);
        client.set_read_timeout(10, 0);
        // Players ask for "bytes=0-"; a live stream must not look seekable in any answer.
        const httplib::Headers fromStart = {{"Range", "bytes=0-"}};
        httplib::Result anonymous =
            client.Get("/api/holographic/stream/live_med.mp4?holo=true&pv=true", fromStart);
        ASSERT_TRUE(anonymous);
        EXPECT_EQ(anonymous->status, 401);
        // rfind with position 0 checks that the value starts with "Basic ": the result is 0 only
        // then.
        EXPECT_EQ(anonymous->get_header_value("WWW-Authenticate").rfind("Basic ", 0), 0u);
        EXPECT_FALSE(anonymous->has_header("Content-Range"));

        // The right user with a wrong password is turned away like a request without a login.
        client.set_basic_auth(kUser, "wrong");
        httplib::Result wrong = client.Get("/api/holographic/stream/live_low.mp4");
        ASSERT_TRUE(wrong);
        EXPECT_EQ(wrong->status, 401);

        client.set_basic_auth(kUser, kPassword);
        // Asked with the right login, so 404 is about the stream's name and not the credentials.
        httplib::Result missing = client.Get("/api/holographic/stream/live_high.mp4");
        ASSERT_TRUE(missing);
        EXPECT_EQ(missing->status, 404);

        // An endless body: read the start of it, then hang up.
        std::string received;
        int status = 0;
        client.Get(
            "/api/holographic/stream/live_low.mp4", fromStart,
            [&](const httplib::Response& response) {
                status = response.status;
                // Returning false gives up the request. A Content-Range header would therefore
                // leave `received` empty and fail the size check below.
                return !response.has_header("Content-Range");
            },
            [&](const char* data, size_t size) {
                received.append(data, size);
                // Returning false hangs up once 64 KiB are in. Get then reports a cancelled
                // request, which is why its result is not looked at; the status was kept by the
                // handler above.
                return received.size() < 64 * 1024;
            });
        EXPECT_EQ(status, 200);
        EXPECT_GE(received.size(), 64u * 1024);
        // An MP4 box starts with four bytes of size, then its type, so the first type is at 4.
        EXPECT_EQ(received.substr(4, 4), "ftyp");
        EXPECT_NE(received.find("moof"), std::string::npos);
    }
}

TEST_F(HeadsetSimProcessTest, ReportsTheBatteryOfEachHeadsetBehindTheLogin) {
    auto sim = Start({"--listen", "127.0.0.1:0", "--listen", "127.0.0.1:0", "--battery-percent", "30"});
    const int first = test::ReadListeningPort(*sim, 30s);
    const int second = test::ReadListeningPort(*sim, 30s);
    ASSERT_GT(second, 0);
    struct Expected {
        int port;
        double percent; // the first 30, the next 25 lower, below 10 wrapped to 95
    };
    // The second headset would start at 30 - 25 = 5 %, which is below 10, so it gets 95.
    for (Expected e : {Expected{first, 30}, Expected{second, 95}}) {
        httplib::Client client("127.0.0.1", e.port);
        client.set_read_timeout(10, 0);
        httplib::Result anonymous = client.Get("/api/power/battery");
        ASSERT_TRUE(anonymous);
        EXPECT_EQ(anonymous->status, 401);
        // The refusal must not give the battery reading away.
        EXPECT_EQ(anonymous->body, "");

        client.set_basic_auth(kUser, kPassword);
        httplib::Result answer = client.Get("/api/power/battery");
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 200);
        EXPECT_EQ(answer->get_header_value("Content-Type"), "application/json");
        const nlohmann::json battery = nlohmann::json::parse(answer->body);
        EXPECT_EQ(battery.at("MaximumCapacity"), SimulatedBattery::kMaximumCapacity);
        // It drains 0.1 % a second: the test may take a few before it asks.
        EXPECT_NEAR(battery.at("RemainingCapacity").get<double>() / SimulatedBattery::kMaximumCapacity * 100,
                    e.percent, 3);
        // Both headsets start above 10 %, so they are still draining and not on mains power.
        EXPECT_EQ(battery.at("Charging"), 0);
        EXPECT_EQ(battery.at("AcOnline"), 0);
    }
}

// A request is answered within `timeout`.
bool Answers(int port, std::chrono::seconds timeout) {
    httplib::Client client("127.0.0.1", port);
    client.set_basic_auth(kUser, kPassword);
    // Both limits are set, as a request can hang while connecting as well as while waiting for the
    // answer.
    client.set_connection_timeout(timeout);
    client.set_read_timeout(timeout);
    httplib::Result answer = client.Get("/api/power/battery");
    // A failed or timed-out request has no response and counts as unanswered, and so does a status
    // other than 200.
    return answer && answer->status == 200;
}

// Asks until a request goes unanswered for a second (at most about 30 s).
bool FallsSilent(int port) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        // One unanswered request is enough, so this tells that the headset fell silent, not that
        // it stays so.
        if (!Answers(port, 1s))
            return true;
        std::this_thread::sleep_for(200ms);
    }
    return false;
}

// SIGUSR1 takes every headset of the simulator off the air, the next brings them back. The signal
// takes effect a moment after it is sent: each state is waited for, a request at a time.
TEST_F(HeadsetSimProcessTest, StopsAnsweringOnSigusr1AndComesBackOnTheNext) {
    auto sim = Start({"--listen", "127.0.0.1:0", "--listen", "127.0.0.1:0"});
    const int first = test::ReadListeningPort(*sim, 30s);
    const int second = test::ReadListeningPort(*sim, 30s);
    ASSERT_GT(second, 0);
    ASSERT_TRUE(Answers(first, 10s));

    // A viewer whose stream goes quiet with the headset.
    std::atomic<size_t> streamed{0};
    std::thread viewer([first, &streamed] {
        httplib::Client client("127.0.0.1", first);
        client.set_basic_auth(kUser, kPassword);
        // Longer than the silence in this test, so the viewer keeps its one connection open and
        // later sees the same stream go on.
        client.set_read_timeout(60, 0);
        client.Get("/api/holographic/stream/live_low.mp4", [&](const char*, size_t size) {
            streamed += size;
            return streamed < 64 * 1024 * 1024;
        });
    });
    sim->Signal(SIGUSR1);
    ASSERT_TRUE(FallsSilent(first));
    // The second headset was not waited for: one signal has to silence both.
    EXPECT_FALSE(Answers(second, 1s));
    // Taken after the headset is known to be silent. Taken earlier, the count could still grow
    // with data already on its way.
    const size_t quiet = streamed;
    std::this_thread::sleep_for(1500ms); // more than a piece of the stream
    EXPECT_EQ(streamed, quiet);

    sim->Signal(SIGUSR1);
    EXPECT_TRUE(Answers(first, 20s));
    EXPECT_TRUE(Answers(second, 20s));
    // Waits up to 10 s for the first new data and stops as soon as some arrives.
    for (int attempt = 0; attempt < 100 && streamed == quiet; ++attempt)
        std::this_thread::sleep_for(100ms);
    EXPECT_GT(streamed, quiet); // the stream goes on
    // The viewer is still connected here, and an open stream must not hold up the exit.
    sim->Signal(SIGTERM);
    EXPECT_EQ(sim->Wait(10s), std::optional<int>(0));
    // The viewer's request ends when the simulator closes the connection. The thread uses
    // `streamed` by reference, so it has to finish before the test returns.
    viewer.join();
}

// The timed silence, and a toggle that brings a silent headset back before its time.
TEST_F(HeadsetSimProcessTest, FallsSilentAfterTheTimeGivenUntilToggled) {
    // The silence would last 600 s, so an answer within the 20 s allowed below can come only from
    // the toggle.
    auto sim = Start({"--listen", "127.0.0.1:0", "--silent-after", "1", "--silent-for", "600"});
    const int port = test::ReadListeningPort(*sim, 30s);
    ASSERT_GT(port, 0);
    ASSERT_TRUE(FallsSilent(port));
    sim->Signal(SIGUSR1);
    EXPECT_TRUE(Answers(port, 20s));
}

TEST_F(HeadsetSimProcessTest, WithoutLoginEveryRequestIsServed) {
    // Started directly, because Start adds credentials. The client below sends none either.
    test::ChildProcess sim({ORVANE_HEADSET_SIM, "--listen", "127.0.0.1:0", "--no-login"});
    const int port = test::ReadListeningPort(sim, 30s);
    ASSERT_GT(port, 0);
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(10, 0);
    std::string received;
    int status = 0;
    client.Get(
        "/api/holographic/stream/live_med.mp4",
        [&](const httplib::Response& response) {
            status = response.status;
            return true;
        },
        [&](const char* data, size_t size) {
            received.append(data, size);
            // A few KiB are enough to see the start of the clip; returning false ends the endless
            // body.
            return received.size() < 4096;
        });
    EXPECT_EQ(status, 200);
    EXPECT_EQ(received.substr(4, 4), "ftyp");
}

// How many fragments (moof boxes) come in each burst of the stream, a burst ending at a pause of
// more than `pause`; the first `bursts` whole bursts after the header.
std::vector<int> FragmentsPerBurst(int port, size_t bursts, std::chrono::milliseconds pause) {
    httplib::Client client("127.0.0.1", port);
    client.set_basic_auth(kUser, kPassword);
    client.set_read_timeout(10, 0);
    std::vector<std::uint8_t> bytes;
    // Where the first box not yet counted begins. It moves on by whole boxes, while `bytes` keeps
    // all that was received.
    size_t boxStart = 0;
    std::vector<int> counts;
    auto lastData = std::chrono::steady_clock::now();
    client.Get("/api/holographic/stream/live_med.mp4", [&](const char* data, size_t size) {
        const auto now = std::chrono::steady_clock::now();
        // A pause opens a new burst only if the current one already holds a fragment. A pause
        // between the header and the first fragment thus doesn't leave an empty burst.
        if (now - lastData > pause && !counts.empty() && counts.back() > 0)
            counts.push_back(0);
        lastData = now;
        bytes.insert(bytes.end(), data, data + size);
        // Data arrives in pieces that don't follow the boxes. A box is counted once its 8 header
        // bytes and then its full size are there; until then it waits for the next call.
        while (bytes.size() >= boxStart + 8 && bytes.size() >= boxStart + Read32(bytes, boxStart)) {
            const std::string type(bytes.begin() + static_cast<std::ptrdiff_t>(boxStart + 4),
                                   bytes.begin() + static_cast<std::ptrdiff_t>(boxStart + 8));
            // The moov box ends the header and opens the first burst; fragments are counted from
            // there on.
            if (type == "moov")
                counts.push_back(0);
            if (type == "moof" && !counts.empty())
                ++counts.back();
            boxStart += Read32(bytes, boxStart);
        }
        return counts.size() <= bursts; // one more has begun: the ones before it are whole
    });
    // For two bursts the counts grow to, say, {30, 30, 4}; the third has only begun and is
    // dropped. A stream that breaks off early leaves fewer counts, which then fail the comparison.
    if (counts.size() > bursts)
        counts.resize(bursts);
    return counts;
}

// A portal sends one fragment per keyframe interval, the whole of it at once; the simulator does
// the same by default and cuts other lengths when asked. Pauses between pieces are a second or
// more, far longer than the pause that ends a burst here.
TEST_F(HeadsetSimProcessTest, SendsAFragmentPerKeyframeIntervalOrOfTheLengthAsked) {
    struct Case {
        std::vector<std::string> arguments;
        std::vector<int> fragments; // 30 one-frame fragments a second
    };
    // At 30 fragments a second the default, one keyframe interval of 1 s, gives 30, 2 s give 60
    // and 1.5 s give 45. The last shows that a piece may end between keyframes when a length is
    // asked for.
    for (const Case& c : {Case{{}, {30, 30}}, Case{{"--fragment-seconds", "2"}, {60, 60}},
                          Case{{"--fragment-seconds", "1.5"}, {45, 45}}}) {
        SCOPED_TRACE(c.arguments.empty() ? "default" : c.arguments.back());
        std::vector<std::string> arguments = {"--listen", "127.0.0.1:0"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        auto sim = Start(arguments);
        int port = test::ReadListeningPort(*sim, 30s);
        ASSERT_GT(port, 0);
        // 400 ms lies well between the tiny gaps inside a burst and the second or more between two
        // bursts.
        EXPECT_EQ(FragmentsPerBurst(port, 2, 400ms), c.fragments);
    }
}

TEST_F(HeadsetSimProcessTest, StopsCleanlyOnSigtermWhileStreaming) {
    auto sim = Start({"--listen", "127.0.0.1:0"});
    int port = test::ReadListeningPort(*sim, 30s);
    ASSERT_GT(port, 0);
    std::thread viewer([port] {
        httplib::Client client("127.0.0.1", port);
        client.set_basic_auth(kUser, kPassword);
        client.set_read_timeout(20, 0);
        size_t total = 0;
        client.Get("/api/holographic/stream/live_med.mp4", [&](const char*, size_t size) {
            total += size;
            return total < 64 * 1024 * 1024; // bounded, far beyond what the test lets it send
        });
    });
    // Gives the viewer time to connect and be in the middle of the stream when the signal comes.
    std::this_thread::sleep_for(500ms);
    sim->Signal(SIGTERM);
    // The exit code must be 0: a process killed by the signal would not have ended by itself.
    EXPECT_EQ(sim->Wait(10s), std::optional<int>(0));
    viewer.join(); // the server closed the stream
}

TEST_F(HeadsetSimProcessTest, RefusesBadAddressesAndMissingCredentials) {
    struct Case {
        std::vector<std::string> arguments;
        bool withCredentials;
    };
    // Each case must be refused at the start: a well-formed address that is not loopback, an
    // address without a port, no credentials without --no-login, and either silence option without
    // the other.
    for (const Case& c : {Case{{"--listen", "10.1.2.3:8080"}, true}, Case{{"--listen", "127.0.0.1"}, true},
                          Case{{"--listen", "127.0.0.1:0"}, false},
                          Case{{"--listen", "127.0.0.1:0", "--silent-after", "5"}, true},
                          Case{{"--listen", "127.0.0.1:0", "--silent-for", "5"}, true}}) {
        // Without credentials the command line is just the program and the case's arguments;
        // otherwise the login goes in between, so that it can't be the reason for the refusal.
        std::vector<std::string> arguments = {ORVANE_HEADSET_SIM};
        if (c.withCredentials)
            arguments = {ORVANE_HEADSET_SIM, "--set", "devicePortalUser=u", "--set",
                         "devicePortalPassword=p"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        test::ChildProcess sim(arguments);
        // The simulator must end by itself with 2, its code for arguments it won't accept. If it
        // started serving instead, the wait would run out and the comparison fail.
        EXPECT_EQ(sim.Wait(30s), std::optional<int>(2)) << c.arguments.back();
    }
}

} // namespace
} // namespace orvane
