#include "VideoViewFixture.h"
#include "liveview/DeviceManager.h"
#include "liveview/NetworkVideoPlayer.h"
#include "platform/device/Settings.h"
#include "tools/headset-sim/ChildProcess.h"

#include <gtest/gtest.h>
#include <thread>

namespace orvane {
namespace {

using namespace std::chrono_literals;

constexpr auto kWait = 20s; // bound of every wait: far beyond what each step needs

// The controls with the real player against a simulated headset on loopback.
class LiveStreamTest : public ::testing::Test {
protected:
    void SetUp() override {
        sim = std::make_unique<test::ChildProcess>(
            std::vector<std::string>{ORVANE_HEADSET_SIM, "--listen", "127.0.0.1:0", "--set",
                                     std::string("devicePortalUser=") + testing::kPortalUser, "--set",
                                     std::string("devicePortalPassword=") + testing::kPortalPassword});
        port = test::ReadListeningPort(*sim, 30s);
        ASSERT_GT(port, 0) << "the headset simulator did not start";
        view.ListHeadsets({"Simulated"}, {"127.0.0.1:" + std::to_string(port)});
    }

    VideoFrameMailbox::Picture Latest() const { return view.player->Pictures().Latest(); }

    // Runs frames (real time passing for the player's worker) until `done` holds; false after kWait.
    template <typename Predicate> bool RunUntil(Predicate done) {
        const auto deadline = std::chrono::steady_clock::now() + kWait;
        while (std::chrono::steady_clock::now() < deadline) {
            view.world.Frame();
            if (done())
                return true;
            std::this_thread::sleep_for(5ms);
        }
        return false;
    }

    bool ShowsPicture() {
        return RunUntil([&] { return Latest().frame || !view.player->IsPlaying(); }) && Latest().frame;
    }

    testing::VideoView<NetworkVideoPlayer> view;
    std::unique_ptr<test::ChildProcess> sim;
    int port = 0;
};

TEST_F(LiveStreamTest, ThePlayControlShowsTheHeadsetsMediumStreamAndStopClearsIt) {
    view.PressHeadset(0);
    view.Click(*view.playButton);
    EXPECT_TRUE(view.player->IsPlaying());
    ASSERT_TRUE(ShowsPicture()) << "no picture from the headset";
    EXPECT_EQ(Latest().frame->width, 854);
    EXPECT_EQ(Latest().frame->height, 480);
    // The picture reaches the mailbox straight from the decoder; the first-picture report that
    // makes the state Playing comes through the main-thread queue, a frame or so later.
    EXPECT_TRUE(RunUntil([&] { return view.player->State() == MediaPlayerState::Playing; }));

    const uint64_t first = Latest().sequence;
    ASSERT_TRUE(RunUntil([&] { return Latest().sequence > first + 5; })) << "the picture does not move";

    view.Click(*view.playButton); // stop
    EXPECT_FALSE(view.player->IsPlaying());
    EXPECT_EQ(Latest().frame, nullptr);
    EXPECT_EQ(view.capture.Count(log::Level::Error), 0u);
}

TEST_F(LiveStreamTest, TheStreamPanelShowsTheLowStream) {
    Settings settings;
    settings.Set("devicePortalUser", std::string(testing::kPortalUser));
    settings.Set("devicePortalPassword", std::string(testing::kPortalPassword));
    Settings::Install(std::move(settings));
    GameObject& panel = view.scene.CreateGameObject("Panel");
    auto& devices = panel.AddComponent<DeviceManager>();
    devices.mediaPlayer = *view.player;
    devices.streamName = view.scene.CreateGameObject("Stream Name", &panel).AddComponent<Text>();
    view.world.Frame();

    devices.StartStream("127.0.0.1:" + std::to_string(port), "Simulated");
    const bool shown = ShowsPicture();
    Settings::Install(Settings());
    ASSERT_TRUE(shown) << "no picture from the headset";
    EXPECT_EQ(Latest().frame->width, 428);
    EXPECT_EQ(Latest().frame->height, 240);
}

} // namespace
} // namespace orvane
