#include "platform/media/NetworkMediaPlayer.h"

#include "platform/device/AppInfo.h"
#include "platform/device/Log.h"
#include "platform/device/Settings.h"
#include "platform/media/MediaInput.h"
#include "platform/media/MisbehavingPortal.h"
#include "platform/media/VideoFolder.h"
#include "platform/runtime/MainThreadQueue.h"
#include "support/ChildProcess.h"

#include <atomic>
#include <cctype>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <future>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace orvane {
namespace {

using namespace std::chrono_literals;

constexpr const char* kUser = "operator";
constexpr const char* kPassword = "Portal-Secret-7";
constexpr auto kWait = 20s; // bound of every wait: far beyond what each step needs

class CountingSink : public MediaAudioSink {
public:
    void PushMediaAudio(std::span<const float> samples) override {
        pushed += samples.size();
        if (!pictures)
            return;
        // The stream's sound and pictures both start at 0: how far the sound handed out so far
        // reaches past the picture on show.
        const auto picture = pictures->Latest().frame;
        const double reach = double(pushed.load()) / (2 * 48000) - (picture ? picture->seconds : 0.0);
        std::lock_guard lock(_mutex);
        _aheadOfPicture = std::max(_aheadOfPicture, reach);
    }
    void ClearMediaAudio() override { ++clears; }

    void Reset() {
        pushed = 0;
        std::lock_guard lock(_mutex);
        _aheadOfPicture = 0;
    }

    double AheadOfPicture() const {
        std::lock_guard lock(_mutex);
        return _aheadOfPicture;
    }

    std::atomic<size_t> pushed{0};
    std::atomic<int> clears{0};
    const VideoFrameMailbox* pictures = nullptr; // set: note how far the sound runs ahead of it

private:
    mutable std::mutex _mutex;
    double _aheadOfPicture = 0;
};

std::string StreamUrl(int port, const std::string& password, const char* stream = "live_med.mp4") {
    return "http://" + std::string(kUser) + ":" + password + "@127.0.0.1:" + std::to_string(port) +
           "/api/holographic/stream/" + stream + "?holo=true&pv=true&mic=true&loopback=true";
}

const LoopingClip& MediumClip() {
    static const LoopingClip clip = [] {
        std::string problem;
        std::optional<LoopingClip> loaded =
            LoopingClip::Load(std::filesystem::path(ORVANE_HEADSET_CLIP_FOLDER) / "live_med.mp4", problem);
        if (!loaded)
            throw std::runtime_error(problem);
        return std::move(*loaded);
    }();
    return clip;
}

// Settings installed for one test; the built-in ones again at its end.
class InstalledSettings {
public:
    explicit InstalledSettings(const std::vector<std::pair<std::string, SettingValue>>& values) {
        Settings settings;
        for (const auto& [key, value] : values)
            settings.Set(key, value);
        Settings::Install(std::move(settings));
    }
    ~InstalledSettings() { Settings::Install(Settings()); }
    InstalledSettings(const InstalledSettings&) = delete;
    InstalledSettings& operator=(const InstalledSettings&) = delete;
};

using test::VideoFolder;

class NetworkMediaPlayerTest : public ::testing::Test {
protected:
    void MakePlayer(MediaTimeouts timeouts = {}) {
        player = std::make_unique<NetworkMediaPlayer>(queue, &sink, timeouts);
        player->onStateChanged = [this](MediaPlayerState state) { states.push_back(state); };
    }

    void SetUp() override { MakePlayer(); }

    // Runs the main thread's queue until `done` holds; false after kWait.
    template <typename Predicate> bool RunUntil(Predicate done) {
        auto deadline = std::chrono::steady_clock::now() + kWait;
        while (std::chrono::steady_clock::now() < deadline) {
            queue.Drain();
            if (done())
                return true;
            queue.WaitForPost(5ms);
        }
        return false;
    }

    std::shared_ptr<const VideoFrame> Picture() const { return player->Pictures().Latest().frame; }

    static std::string TestVideo(const char* name) {
        setenv("ORVANE_ASSET_DIR", ORVANE_TEST_ASSET_FOLDER, 1);
        return (AppInfo::AssetFolder() / "TestVideos" / name).string();
    }

    int StartSim(std::vector<std::string> extra = {}) {
        std::vector<std::string> arguments = {ORVANE_HEADSET_SIM,
                                              "--listen",
                                              "127.0.0.1:0",
                                              "--set",
                                              std::string("devicePortalUser=") + kUser,
                                              "--set",
                                              std::string("devicePortalPassword=") + kPassword};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        sim = std::make_unique<test::ChildProcess>(arguments);
        return test::ReadListeningPort(*sim, 30s);
    }

    void PlayAndWaitForPicture(const std::string& source) {
        player->SetSourcePath(source);
        player->Play();
        ASSERT_TRUE(RunUntil([&] { return Picture() != nullptr || !player->IsPlaying(); }));
        ASSERT_NE(Picture(), nullptr) << "no picture from " << source;
    }

    bool NoLineContains(std::string_view secret) const {
        for (const log::Entry& entry : capture.Entries())
            if (entry.text.find(secret) != std::string::npos)
                return false;
        return true;
    }

    log::Capture capture;
    MainThreadQueue queue;
    CountingSink sink;
    std::unique_ptr<test::ChildProcess> sim;
    std::vector<MediaPlayerState> states;
    std::unique_ptr<NetworkMediaPlayer> player; // last: stopped and joined first
};

TEST_F(NetworkMediaPlayerTest, LiveStreamShowsChangingPicturesUntilStopped) {
    struct Case {
        const char* stream;
        int width;
        int height;
    };
    int port = StartSim();
    ASSERT_GT(port, 0);
    for (Case c : {Case{"live_med.mp4", 854, 480}, Case{"live_low.mp4", 428, 240}}) {
        SCOPED_TRACE(c.stream);
        states.clear();
        player->SetSourcePath(StreamUrl(port, kPassword, c.stream));
        player->Play();
        EXPECT_TRUE(player->IsPlaying()); // at once, while the stream still opens
        EXPECT_EQ(player->State(), MediaPlayerState::Opening);

        ASSERT_TRUE(RunUntil([&] { return player->State() == MediaPlayerState::Playing; }));
        std::shared_ptr<const VideoFrame> first = Picture();
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->width, c.width);
        EXPECT_EQ(first->height, c.height);
        EXPECT_EQ(first->stride, c.width * 4);
        EXPECT_GE(first->rgba.size(), size_t(first->stride) * size_t(first->height));
        EXPECT_EQ(states, std::vector<MediaPlayerState>{MediaPlayerState::Playing});

        std::uint64_t firstSequence = player->Pictures().Latest().sequence;
        ASSERT_TRUE(RunUntil([&] {
            std::shared_ptr<const VideoFrame> now = Picture();
            return now && player->Pictures().Latest().sequence > firstSequence + 10 &&
                   now->rgba != first->rgba;
        }));
        EXPECT_GT(sink.pushed.load(), 0u); // the stream's AAC reached the sink

        player->Stop(ClearPicture::Yes);
        EXPECT_FALSE(player->IsPlaying());
        EXPECT_EQ(Picture(), nullptr);
    }
    EXPECT_EQ(capture.Count(log::Level::Error), 0u);
}

// A stream played with a recording asked for is copied as it plays: after Stop, the file holds as
// long a stream as was played (within a fragment), and a file that cannot be made costs a warning,
// not the play.
TEST_F(NetworkMediaPlayerTest, APlayedStreamIsCopiedToTheRecordingAsLongAsItPlayed) {
    const int port = StartSim();
    ASSERT_GT(port, 0);
    const VideoFolder folder;
    const std::string file = folder / "Bay 1.mp4";
    player->SetRecordTo(file);
    PlayAndWaitForPicture(StreamUrl(port, kPassword));
    const auto started = std::chrono::steady_clock::now();
    RunUntil([&] { return std::chrono::steady_clock::now() - started > 3s; });
    player->Stop(ClearPicture::Yes);
    const double played = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const std::string probe =
        std::string(ORVANE_FFPROBE) + " -v error -show_entries format=duration -of csv=p=0 '" + file + "'";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(probe.c_str(), "r"), ::pclose);
    char line[64] = {};
    ASSERT_TRUE(pipe && std::fgets(line, sizeof line, pipe.get())) << "ffprobe cannot read " << file;
    EXPECT_NEAR(std::atof(line), played, 1.5);

    player->SetRecordTo(folder / "missing/Bay 1.mp4");
    PlayAndWaitForPicture(StreamUrl(port, kPassword));
    EXPECT_TRUE(capture.Contains(log::Level::Warning, "playing without recording"));
}

// A portal sends a keyframe interval's frames in one fragment: each picture is shown at its own
// pace, not just the last of each fragment, and the sound never runs ahead of the picture.
TEST_F(NetworkMediaPlayerTest, LongFragmentsShowEveryPictureWithTheSoundInStep) {
    for (const char* fragmentSeconds : {"1", "2"}) {
        SCOPED_TRACE(std::string(fragmentSeconds) + " s fragments");
        MakePlayer();
        sink.Reset();
        sink.pictures = &player->Pictures();
        int port = StartSim({"--fragment-seconds", fragmentSeconds});
        ASSERT_GT(port, 0);
        PlayAndWaitForPicture(StreamUrl(port, kPassword));

        // A renderer's view: every picture change seen over 5 s of a 30 fps stream.
        constexpr double kSeconds = 5;
        std::uint64_t seen = player->Pictures().Latest().sequence;
        double lastShown = Picture()->seconds;
        int pictures = 0;
        bool inOrder = true;
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(kSeconds);
        while (std::chrono::steady_clock::now() < end && player->IsPlaying()) {
            queue.Drain();
            const VideoFrameMailbox::Picture now = player->Pictures().Latest();
            if (now.frame && now.sequence != seen) {
                seen = now.sequence;
                inOrder = inOrder && now.frame->seconds > lastShown;
                lastShown = now.frame->seconds;
                ++pictures;
            }
            std::this_thread::sleep_for(2ms);
        }
        ASSERT_TRUE(player->IsPlaying());
        EXPECT_GE(pictures / kSeconds, 20) << pictures << " pictures in " << kSeconds << " s";
        EXPECT_TRUE(inOrder);
        EXPECT_GT(sink.pushed.load(), 0u);
        EXPECT_LT(sink.AheadOfPicture(), 0.2);
        player.reset();
        sim.reset();
    }
    EXPECT_EQ(capture.Count(log::Level::Error), 0u);
}

// The demuxer reads a live stream in pieces of MediaInput::kFragmentsPerPiece fragments (8.5 s of
// the simulator's one-frame fragments): across the seam the pictures and the sound go on, in order.
TEST_F(NetworkMediaPlayerTest, LiveStreamPlaysOnFromOneDemuxedPieceToTheNext) {
    sink.pictures = &player->Pictures();
    int port = StartSim();
    ASSERT_GT(port, 0);
    PlayAndWaitForPicture(StreamUrl(port, kPassword));
    const double seam = Picture()->seconds + MediaInput::kFragmentsPerPiece / 30.0;
    std::uint64_t seen = player->Pictures().Latest().sequence;
    double lastShown = Picture()->seconds;
    bool inOrder = true;
    size_t soundBeforeSeam = 0;
    ASSERT_TRUE(RunUntil([&] {
        const VideoFrameMailbox::Picture now = player->Pictures().Latest();
        if (now.frame && now.sequence != seen) {
            seen = now.sequence;
            inOrder = inOrder && now.frame->seconds > lastShown;
            lastShown = now.frame->seconds;
            if (lastShown < seam - 0.5)
                soundBeforeSeam = sink.pushed.load();
        }
        return lastShown > seam + 1 || !player->IsPlaying();
    }));
    EXPECT_TRUE(player->IsPlaying());
    EXPECT_TRUE(inOrder);
    EXPECT_GT(sink.pushed.load(), soundBeforeSeam);
    EXPECT_LT(sink.AheadOfPicture(), 0.2);
    EXPECT_EQ(capture.Count(log::Level::Error), 0u);
}

TEST_F(NetworkMediaPlayerTest, SwitchingStreamsNeverShowsTheOldOne) {
    int port = StartSim();
    ASSERT_GT(port, 0);
    PlayAndWaitForPicture(StreamUrl(port, kPassword, "live_med.mp4"));
    // Stop and start at once, as previous/next do: the old session may still be decoding.
    player->Stop(ClearPicture::Yes);
    player->SetSourcePath(StreamUrl(port, kPassword, "live_low.mp4"));
    player->Play();
    bool onlyNewPictures = true;
    ASSERT_TRUE(RunUntil([&] {
        if (std::shared_ptr<const VideoFrame> now = Picture())
            onlyNewPictures = onlyNewPictures && now->width == 428;
        return player->State() == MediaPlayerState::Playing;
    }));
    EXPECT_TRUE(onlyNewPictures);
}

TEST_F(NetworkMediaPlayerTest, WrongCredentialsEndPlaybackWithoutLeakingThem) {
    int port = StartSim();
    ASSERT_GT(port, 0);
    const std::string wrong = "Wrong-Guess-42";
    // FFmpeg's own lines too, down to its verbose ones.
    log::Level level = log::CurrentLevel();
    log::SetLevel(log::Level::Verbose);
    player->SetSourcePath(StreamUrl(port, wrong));
    player->Play();
    ASSERT_TRUE(RunUntil([&] { return !player->IsPlaying(); }));
    EXPECT_EQ(states, std::vector<MediaPlayerState>{MediaPlayerState::Stopped});
    std::vector<std::string> errors = capture.Lines(log::Level::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("401"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("127.0.0.1:" + std::to_string(port)), std::string::npos) << errors[0];
    log::SetLevel(level);
    EXPECT_TRUE(capture.Contains(log::Level::Debug, "ffmpeg: ")) << "FFmpeg's log reaches ours";
    EXPECT_TRUE(NoLineContains(wrong));
    EXPECT_TRUE(NoLineContains(std::string(kUser) + ":"));
    EXPECT_EQ(Picture(), nullptr);
    PlayAndWaitForPicture(StreamUrl(port, kPassword)); // the refusal left nothing behind
}

TEST_F(NetworkMediaPlayerTest, BrokenOrStalledStreamEndsPlayback) {
    struct Case {
        int signal;
        const char* reason;
    };
    MakePlayer({.open = 5s, .stall = 1s});
    for (Case c : {Case{SIGKILL, "the stream ended"}, Case{SIGSTOP, "no data for 1.0 s"}}) {
        SCOPED_TRACE(c.reason);
        capture.Clear();
        int port = StartSim();
        ASSERT_GT(port, 0);
        PlayAndWaitForPicture(StreamUrl(port, kPassword));
        sim->Signal(c.signal);
        ASSERT_TRUE(RunUntil([&] { return !player->IsPlaying(); }));
        std::vector<std::string> errors = capture.Lines(log::Level::Error);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(c.reason), std::string::npos) << errors[0];
        EXPECT_TRUE(NoLineContains(kPassword));
        EXPECT_EQ(Picture(), nullptr); // a frozen picture is never left looking live
        sim.reset();
    }
}

// A portal that logs the player in and then misbehaves: the playback ends by itself with one error
// line that names no credential and leaves no picture, and the same player then plays a good portal.
TEST_F(NetworkMediaPlayerTest, PortalFaultsEndPlaybackCleanlyAndTheNextPlayWorks) {
    struct Case {
        test::PortalFault fault;
        const char* reason;
    };
    std::string problem;
    const std::optional<LoopingClip> clip =
        LoopingClip::Load(std::filesystem::path(ORVANE_HEADSET_CLIP_FOLDER) / "live_med.mp4", problem);
    ASSERT_TRUE(clip) << problem;
    MakePlayer({.open = 2s, .stall = 1s});
    const int good = StartSim();
    ASSERT_GT(good, 0);
    const log::Level level = log::CurrentLevel();
    log::SetLevel(log::Level::Verbose); // FFmpeg's own lines must not name the credentials either
    for (Case c : {Case{test::PortalFault::StallAfterHeaders, "cannot open: no data for 2.0 s"},
                   Case{test::PortalFault::StallInHeader, "cannot open: no data for 2.0 s"},
                   Case{test::PortalFault::CutMidFragment, "the stream broke off"},
                   Case{test::PortalFault::Garbage, "cannot open: Invalid data"}}) {
        SCOPED_TRACE(test::PortalFaultName(c.fault));
        capture.Clear();
        test::MisbehavingPortal portal(c.fault, *clip);
        ASSERT_GT(portal.Port(), 0);
        player->SetSourcePath(StreamUrl(portal.Port(), kPassword));
        player->Play();
        ASSERT_TRUE(RunUntil([&] { return !player->IsPlaying(); }));
        EXPECT_GE(portal.FaultsServed(), 1) << "the player never got past the login";
        EXPECT_EQ(player->State(), MediaPlayerState::Stopped);
        const std::vector<std::string> errors = capture.Lines(log::Level::Error);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(c.reason), std::string::npos) << errors[0];
        EXPECT_TRUE(NoLineContains(kPassword));
        EXPECT_TRUE(NoLineContains(std::string(kUser) + ":"));
        EXPECT_EQ(Picture(), nullptr);

        PlayAndWaitForPicture(StreamUrl(good, kPassword));
        player->Stop(ClearPicture::Yes);
    }
    log::SetLevel(level);
}

TEST_F(NetworkMediaPlayerTest, StopReturnsWhileTheWorkerIsBlockedInARead) {
    MakePlayer({.open = 60s, .stall = 60s}); // only the stop can end the read
    int port = StartSim();
    ASSERT_GT(port, 0);
    PlayAndWaitForPicture(StreamUrl(port, kPassword));
    sim->Signal(SIGSTOP);
    player->Stop(ClearPicture::Yes);
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_EQ(Picture(), nullptr);
    // Destroying the player joins the worker; it must not wait for the 60 s timeout.
    auto destroyed = std::async(std::launch::async, [this] { player.reset(); });
    EXPECT_EQ(destroyed.wait_for(kWait), std::future_status::ready);
    EXPECT_EQ(capture.Count(log::Level::Error), 0u);
}

TEST_F(NetworkMediaPlayerTest, UnopenableSourcesFailWithAnErrorLine) {
    for (std::string source : {std::string(), std::string("/nonexistent/TestVideos/none.flv"),
                               "http://" + std::string(kUser) + ":" + kPassword +
                                   "@127.0.0.1:" + std::to_string(test::FreeLoopbackPort()) +
                                   "/api/holographic/stream/live_med.mp4"}) {
        SCOPED_TRACE(source);
        capture.Clear();
        player->SetSourcePath(source);
        player->Play();
        ASSERT_TRUE(RunUntil([&] { return !player->IsPlaying(); }));
        EXPECT_EQ(capture.Count(log::Level::Error), 1u);
        EXPECT_TRUE(NoLineContains(kPassword));
    }
}

using LocalVideoTest = NetworkMediaPlayerTest;

TEST_F(LocalVideoTest, FlvPlaysAtItsOwnPaceToItsEnd) {
    auto started = std::chrono::steady_clock::now();
    PlayAndWaitForPicture(TestVideo("testvid5.flv"));
    ASSERT_TRUE(RunUntil([&] { return !player->IsPlaying(); }));
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_EQ(states, (std::vector<MediaPlayerState>{MediaPlayerState::Playing, MediaPlayerState::Stopped}));
    EXPECT_EQ(capture.Count(log::Level::Error), 0u);
    EXPECT_TRUE(capture.Contains(log::Level::Debug, "played to its end"));
    EXPECT_GT(seconds, 2.0);       // a 3 s video is paced, not decoded as fast as possible
    ASSERT_NE(Picture(), nullptr); // the last picture stays after the end
    EXPECT_EQ(Picture()->width, 640);
    // 44.1 kHz sound arrives as 48 kHz stereo: about 3 s of it.
    EXPECT_GT(sink.pushed.load(), size_t(2.5 * 48000 * 2));
    EXPECT_LT(sink.pushed.load(), size_t(3.5 * 48000 * 2));
}

TEST_F(LocalVideoTest, MuteSilencesPlaybackAndOutlastsStop) {
    player->Mute(true);
    PlayAndWaitForPicture(TestVideo("testvid1.flv"));
    player->Stop(ClearPicture::Yes);
    EXPECT_TRUE(player->IsMuted());
    EXPECT_EQ(sink.pushed.load(), 0u);
    EXPECT_GE(sink.clears.load(), 2); // at the mute and at the stop

    player->Mute(false);
    PlayAndWaitForPicture(TestVideo("testvid1.flv"));
    ASSERT_TRUE(RunUntil([&] { return sink.pushed.load() > 0; }));
}

// A live fragmented MP4 served by the ffmpeg CLI's own HTTP server: a peer we did not write.
TEST_F(NetworkMediaPlayerTest, PlaysAStreamServedByTheFfmpegCli) {
    int port = test::FreeLoopbackPort();
    std::string url = "http://127.0.0.1:" + std::to_string(port) + "/live.mp4";
    test::ChildProcess ffmpeg({ORVANE_FFMPEG,
                               "-hide_banner",
                               "-loglevel",
                               "error",
                               "-re",
                               "-f",
                               "lavfi",
                               "-i",
                               "testsrc2=size=854x480:rate=30",
                               "-f",
                               "lavfi",
                               "-i",
                               "sine=frequency=500",
                               "-t",
                               "30",
                               "-c:v",
                               "libx264",
                               "-preset",
                               "ultrafast",
                               "-tune",
                               "zerolatency",
                               "-g",
                               "30",
                               "-c:a",
                               "aac",
                               "-f",
                               "mp4",
                               "-movflags",
                               "+frag_keyframe+empty_moov+default_base_moof",
                               "-frag_duration",
                               "33333",
                               "-listen",
                               "1",
                               url});
    ASSERT_TRUE(ffmpeg.Started());
    player->SetSourcePath(url);
    // The server may not listen yet: retry the open a few times, as an operator would.
    for (int attempt = 0; attempt < 50 && player->State() != MediaPlayerState::Playing; ++attempt) {
        if (!player->IsPlaying()) {
            std::this_thread::sleep_for(100ms);
            player->Play();
        }
        RunUntil([&] { return player->State() != MediaPlayerState::Opening; });
    }
    ASSERT_EQ(player->State(), MediaPlayerState::Playing);
    std::shared_ptr<const VideoFrame> first = Picture();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->width, 854);
    ASSERT_TRUE(RunUntil([&] { return Picture() && Picture()->rgba != first->rgba; }));
}

// What FFmpeg writes is the sender's to choose: a stream of corrupt fragments makes it complain about
// every packet, but each kind of line (lines that differ only in their numbers) reaches the log at
// most 10 times a second, and one summary line says how many more there were.
TEST_F(NetworkMediaPlayerTest, CorruptFragmentsWriteAtMostTenLinesASecondOfEachKind) {
    test::MisbehavingPortal portal(test::PortalFault::CorruptFragments, MediumClip());
    ASSERT_GT(portal.Port(), 0);
    const auto started = std::chrono::steady_clock::now();
    player->SetSourcePath(StreamUrl(portal.Port(), kPassword));
    player->Play();
    ASSERT_TRUE(RunUntil([&] { return !player->IsPlaying(); }));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    std::map<std::string, int> kinds;
    for (const log::Entry& entry : capture.Entries()) {
        std::string_view text = entry.text;
        if (!text.starts_with("ffmpeg: "))
            continue;
        if (size_t context = text.find("] ");
            text.starts_with("ffmpeg: [") && context != std::string_view::npos)
            text.remove_prefix(context + 2); // "[h264 @ 0x55d4...] "
        std::string kind;
        for (char c : text)
            if (!std::isdigit(static_cast<unsigned char>(c)))
                kind += c;
        ++kinds[kind];
    }
    ASSERT_TRUE(kinds.contains("Invalid NAL unit size (- > ).")) << "the stream did not reach the decoder";
    const double bound = 11 * (std::ceil(seconds) + 1); // 10 a second, and a summary
    for (const auto& [kind, count] : kinds)
        EXPECT_LE(count, bound) << kind << " (over " << seconds << " s)";
    EXPECT_TRUE(capture.Contains(log::Level::Warning, "more ffmpeg lines like \"Invalid NAL unit size"))
        << "no summary of the lines held back";
}

// Stopping or switching while a packet is only half read ends the read; the cut packet is neither
// decoded nor complained about.
TEST_F(NetworkMediaPlayerTest, StoppingMidPacketWritesNoWarningOfTheCutPacket) {
    for (bool switchStream : {false, true}) {
        SCOPED_TRACE(switchStream ? "switch" : "stop");
        capture.Clear();
        test::MisbehavingPortal portal(test::PortalFault::StallMidFragment, MediumClip());
        ASSERT_GT(portal.Port(), 0);
        PlayAndWaitForPicture(StreamUrl(portal.Port(), kPassword));
        // The portal has sent all it sends at once: the worker waits for the rest of a packet.
        std::this_thread::sleep_for(500ms);
        if (switchStream) {
            player->SetSourcePath(TestVideo("testvid1.flv"));
            player->Play();
        }
        player->Stop(ClearPicture::Yes);
        MakePlayer(); // joins the sessions
        for (const char* cutPacket : {"Packet corrupt", "Invalid NAL unit size", "Error splitting the input"})
            EXPECT_TRUE(NoLineContains(cutPacket)) << cutPacket;
        EXPECT_EQ(capture.Count(log::Level::Error), 0u);
    }
}

// Pictures larger than media.maxPictureWidth x media.maxPictureHeight are refused before anything
// is sized for them (a 16000 x 16000 stream of 1.5 MB took gigabytes): one error line, and the
// playback ends as a broken stream's does.
TEST_F(NetworkMediaPlayerTest, ALiveStreamOfPicturesAboveTheLimitIsRefused) {
    InstalledSettings limit(
        {{"media.maxPictureWidth", std::int64_t{640}}, {"media.maxPictureHeight", std::int64_t{360}}});
    const int port = StartSim();
    ASSERT_GT(port, 0);
    player->SetSourcePath(StreamUrl(port, kPassword, "live_med.mp4")); // 854 x 480
    player->Play();
    ASSERT_TRUE(RunUntil([&] { return !player->IsPlaying(); }));
    const std::vector<std::string> errors = capture.Lines(log::Level::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("the pictures are 854x480, larger than media.maxPictureWidth x "
                             "media.maxPictureHeight (640x360)"),
              std::string::npos)
        << errors[0];
    EXPECT_EQ(Picture(), nullptr);
    EXPECT_EQ(states, std::vector<MediaPlayerState>{MediaPlayerState::Stopped});

    PlayAndWaitForPicture(StreamUrl(port, kPassword, "live_low.mp4")); // 428 x 240 fits
}

// A player limited to a small view's size refuses larger pictures, and the settings' limit still
// holds where it is the smaller.
TEST_F(NetworkMediaPlayerTest, APlayerLimitedToASmallViewTakesTheSmallerOfItsAndTheSettingsLimit) {
    const int port = StartSim();
    ASSERT_GT(port, 0);
    player->LimitPictures({428, 240});
    player->SetSourcePath(StreamUrl(port, kPassword, "live_med.mp4")); // 854 x 480
    player->Play();
    ASSERT_TRUE(RunUntil([&] { return !player->IsPlaying(); }));
    EXPECT_EQ(Picture(), nullptr);
    PlayAndWaitForPicture(StreamUrl(port, kPassword, "live_low.mp4")); // 428 x 240 fits
    player->Stop(ClearPicture::Yes);

    InstalledSettings limit(
        {{"media.maxPictureWidth", std::int64_t{320}}, {"media.maxPictureHeight", std::int64_t{180}}});
    player->SetSourcePath(StreamUrl(port, kPassword, "live_low.mp4"));
    player->Play();
    ASSERT_TRUE(RunUntil([&] { return !player->IsPlaying(); }));
    EXPECT_EQ(Picture(), nullptr);
}

TEST_F(NetworkMediaPlayerTest, AFileWhosePicturesGrowAboveTheLimitStopsThere) {
    VideoFolder folder;
    // 1 s of 320 x 180, then 1 s of 854 x 480 in one H.264 stream.
    for (const char* size : {"320x180", "854x480"})
        ASSERT_TRUE(VideoFolder::Ffmpeg({"-f", "lavfi", "-i",
                                         std::string("testsrc2=size=") + size + ":rate=25:duration=1", "-c:v",
                                         "libx264", "-preset", "ultrafast", "-f", "h264", folder / size}));
    {
        std::ofstream both(folder / "both.h264", std::ios::binary);
        for (const char* size : {"320x180", "854x480"})
            both << std::ifstream(folder / size, std::ios::binary).rdbuf();
    }
    InstalledSettings limit(
        {{"media.maxPictureWidth", std::int64_t{640}}, {"media.maxPictureHeight", std::int64_t{360}}});
    for (const char* container : {"growing.flv", "growing.mp4"}) {
        SCOPED_TRACE(container);
        ASSERT_TRUE(
            VideoFolder::Ffmpeg({"-r", "25", "-i", folder / "both.h264", "-c", "copy", folder / container}));
        capture.Clear();
        states.clear();
        PlayAndWaitForPicture(folder / container);
        EXPECT_EQ(Picture()->width, 320);
        ASSERT_TRUE(RunUntil([&] { return !player->IsPlaying(); }));
        const std::vector<std::string> errors = capture.Lines(log::Level::Error);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find("the pictures are 854x480, larger than"), std::string::npos) << errors[0];
        EXPECT_EQ(Picture(), nullptr);
        EXPECT_EQ(states,
                  (std::vector<MediaPlayerState>{MediaPlayerState::Playing, MediaPlayerState::Stopped}));
    }
}

// The limit holds in every piece of a live stream: pictures that grow in a later piece (after
// MediaInput::kFragmentsPerPiece one-frame fragments) stop the playback there.
TEST_F(NetworkMediaPlayerTest, ALiveStreamWhosePicturesGrowInALaterPieceStopsThere) {
    VideoFolder folder;
    // 2.7 s of 320 x 180, then 0.3 s of 854 x 480 in one H.264 stream at 100 fps.
    const std::vector<std::pair<const char*, const char*>> parts = {{"320x180", "2.7"}, {"854x480", "0.3"}};
    ASSERT_LT(MediaInput::kFragmentsPerPiece, 270u);
    for (const auto& [size, seconds] : parts)
        ASSERT_TRUE(VideoFolder::Ffmpeg(
            {"-f", "lavfi", "-i", std::string("testsrc2=size=") + size + ":rate=100:duration=" + seconds,
             "-c:v", "libx264", "-preset", "ultrafast", "-f", "h264", folder / size}));
    {
        std::ofstream both(folder / "both.h264", std::ios::binary);
        for (const auto& [size, seconds] : parts)
            both << std::ifstream(folder / size, std::ios::binary).rdbuf();
    }
    ASSERT_TRUE(VideoFolder::Ffmpeg({"-r", "100", "-i", folder / "both.h264", "-c", "copy", "-movflags",
                                     "+empty_moov+default_base_moof", "-frag_duration", "10000", "-f", "mp4",
                                     folder / "growing.mp4"}));
    test::MisbehavingPortal portal(test::PortalFault::File, MediumClip(), folder / "growing.mp4");
    ASSERT_GT(portal.Port(), 0);
    InstalledSettings limit(
        {{"media.maxPictureWidth", std::int64_t{640}}, {"media.maxPictureHeight", std::int64_t{360}}});
    PlayAndWaitForPicture(StreamUrl(portal.Port(), kPassword));
    EXPECT_EQ(Picture()->width, 320);
    ASSERT_TRUE(RunUntil([&] { return !player->IsPlaying(); }));
    const std::vector<std::string> errors = capture.Lines(log::Level::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("the pictures are 854x480, larger than"), std::string::npos) << errors[0];
    EXPECT_EQ(Picture(), nullptr);
}

// The built-in limit is 3840 x 2160; wider pictures are refused from the file's header on.
TEST_F(NetworkMediaPlayerTest, TheBuiltInLimitRefusesPicturesWiderThan3840) {
    VideoFolder folder;
    ASSERT_TRUE(VideoFolder::Ffmpeg({"-f", "lavfi", "-i", "color=size=4096x2160:rate=25:duration=0.2", "-c:v",
                                     "libx264", "-preset", "ultrafast", folder / "wide.flv"}));
    player->SetSourcePath(folder / "wide.flv");
    player->Play();
    ASSERT_TRUE(RunUntil([&] { return !player->IsPlaying(); }));
    const std::vector<std::string> errors = capture.Lines(log::Level::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("the pictures are 4096x2160, larger than media.maxPictureWidth x "
                             "media.maxPictureHeight (3840x2160)"),
              std::string::npos)
        << errors[0];
    EXPECT_EQ(Picture(), nullptr);
}

// The player goes only where it was sent: not to where a portal's redirect or HLS playlist points,
// nor through any protocol but HTTP(S) and files; each refusal is one error line that says why.
TEST_F(NetworkMediaPlayerTest, APortalCannotSendThePlayerElsewhere) {
    struct Case {
        test::PortalFault fault;
        std::string_view reason;
    };
    test::ConnectionCounter elsewhere("127.0.0.2"); // another host, on loopback
    ASSERT_GT(elsewhere.Port(), 0);
    for (Case c : {Case{test::PortalFault::Redirect, "redirect"},
                   Case{test::PortalFault::HlsPlaylist, "the stream is hls, not MP4"}}) {
        SCOPED_TRACE(test::PortalFaultName(c.fault));
        capture.Clear();
        test::MisbehavingPortal portal(c.fault, MediumClip(),
                                       elsewhere.Url(c.fault == test::PortalFault::Redirect
                                                         ? "/api/holographic/stream/live_med.mp4"
                                                         : "/segment0.ts"));
        ASSERT_GT(portal.Port(), 0);
        player->SetSourcePath(StreamUrl(portal.Port(), kPassword));
        player->Play();
        ASSERT_TRUE(RunUntil([&] { return !player->IsPlaying(); }));
        EXPECT_GE(portal.FaultsServed(), 1);
        const std::vector<std::string> errors = capture.Lines(log::Level::Error);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(c.reason), std::string::npos) << errors[0];
        EXPECT_TRUE(NoLineContains(kPassword));
    }
    capture.Clear();
    player->SetSourcePath("tcp://127.0.0.2:" + std::to_string(elsewhere.Port()));
    player->Play();
    ASSERT_TRUE(RunUntil([&] { return !player->IsPlaying(); }));
    const std::vector<std::string> errors = capture.Lines(log::Level::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("plays only http://, https:// and files"), std::string::npos) << errors[0];
    EXPECT_EQ(elsewhere.Connections(), 0);
}

// Files play as MP4 or FLV, streams as MP4 (what headsets send) only; anything else is one error line.
TEST_F(NetworkMediaPlayerTest, OnlyMp4AndFlvFilesAndMp4StreamsArePlayed) {
    struct Case {
        std::string source;
        std::string_view reason;
    };
    VideoFolder folder;
    for (const char* name : {"clip.ts", "clip.mkv"})
        ASSERT_TRUE(VideoFolder::Ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=320x180:rate=25:duration=0.5",
                                         "-c:v", "libx264", "-preset", "ultrafast", folder / name}));
    test::MisbehavingPortal flvPortal(test::PortalFault::File, MediumClip(), TestVideo("testvid1.flv"));
    ASSERT_GT(flvPortal.Port(), 0);
    for (const Case& c : {Case{folder / "clip.ts", "the file is mpegts, not MP4 or FLV"},
                          Case{folder / "clip.mkv", "the file is matroska,webm, not MP4 or FLV"},
                          Case{StreamUrl(flvPortal.Port(), kPassword), "the stream is flv, not MP4"}}) {
        SCOPED_TRACE(c.source);
        capture.Clear();
        player->SetSourcePath(c.source);
        player->Play();
        ASSERT_TRUE(RunUntil([&] { return !player->IsPlaying(); }));
        const std::vector<std::string> errors = capture.Lines(log::Level::Error);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(c.reason), std::string::npos) << errors[0];
        EXPECT_EQ(Picture(), nullptr);
    }
}

} // namespace
} // namespace orvane
