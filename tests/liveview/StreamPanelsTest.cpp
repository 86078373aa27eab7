/*
 * The device panel and the test feed share one scripted player, which records each call as text so
 * that tests can compare the exact order. Both take the portal's credentials from the installed
 * Settings, which are global: SetUp installs them before the panels exist and TearDown puts empty
 * ones back. Starting a stream sets the source and then plays or stops, depending on whether the
 * panel is already playing.
 */
#include "VideoViewFixture.h"
#include "liveview/DeviceManager.h"
#include "liveview/TestVideoFeed.h"
#include "platform/device/AppInfo.h"
#include "platform/device/Settings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace orvane {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

const std::string kQuery = "?holo=true&pv=true&mic=true&loopback=true";

// The user and password are written out here, so they must agree with kPortalUser and
// kPortalPassword, which the fixture puts into the settings.
std::string LowStream(const std::string& host) {
    return "http://operator:Portal-Secret-7@" + host + "/api/holographic/stream/live_low.mp4" + kQuery;
}

// The two simple panels on a scripted player, with the portal's credentials in the settings.
class StreamPanelsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Settings settings;
        settings.Set("devicePortalUser", std::string(testing::kPortalUser));
        settings.Set("devicePortalPassword", std::string(testing::kPortalPassword));
        settings.Set("testHeadsetAddress", std::string("127.0.0.1:8001"));
        Settings::Install(std::move(settings));

        GameObject& panel = view.scene.CreateGameObject("Panel");
        devices = &panel.AddComponent<DeviceManager>();
        devices->mediaPlayer = *view.player;
        devices->streamName = view.scene.CreateGameObject("Stream Name", &panel).AddComponent<Text>();
        feed = &panel.AddComponent<TestVideoFeed>();
        feed->mediaPlayer = *view.player;
        // Hidden before the first frame, so the panel's own search finds no housing and videoPanel
        // stays null.
        view.housing->gameObject().SetActive(false);
        view.world.Frame();
    }
    void TearDown() override { Settings::Install(Settings()); }

    testing::VideoView<testing::ScriptedPlayer> view;
    testing::ScriptedPlayer& player = *view.player;
    DeviceManager* devices = nullptr;
    TestVideoFeed* feed = nullptr;
};

TEST_F(StreamPanelsTest, StartStreamPlaysTheLowStreamAndASecondCallStops) {
    // The panel defaults to the video housing, found while it was still active.
    ASSERT_EQ(devices->videoPanel.get(), nullptr);
    view.housing->gameObject().SetActive(true);
    // Start is called again by hand to repeat the search, now with the housing active.
    devices->Start();
    ASSERT_EQ(devices->videoPanel.get(), &view.housing->gameObject());
    // Hidden once more, so that the check below shows StartStream itself bringing it back.
    view.housing->gameObject().SetActive(false);

    devices->StartStream("10.0.0.7", "Hololens 7");
    EXPECT_THAT(player.calls, ElementsAre("source " + LowStream("10.0.0.7"), "play"));
    EXPECT_TRUE(devices->isPlaying);
    EXPECT_TRUE(view.housing->gameObject().activeSelf());
    EXPECT_EQ(devices->streamName->text, "Hololens 7");

    player.calls.clear();
    devices->StartStream("10.0.0.8", "Hololens 8");
    // The second call acts as a switch: it still hands over the new source, but then stops the
    // player and does not play the second headset.
    EXPECT_THAT(player.calls, ElementsAre("source " + LowStream("10.0.0.8"), "stop clear"));
    EXPECT_FALSE(devices->isPlaying);
}

TEST_F(StreamPanelsTest, StartStreamRefusesAnAddressThatIsNotAHost) {
    // Slashes and a hash would change the path of the URL, so the address is refused with one
    // error before the player gets any call.
    devices->StartStream("10.0.0.7/../x#", "Odd");
    EXPECT_THAT(player.calls, IsEmpty());
    EXPECT_FALSE(devices->isPlaying);
    EXPECT_EQ(view.capture.Count(log::Level::Error), 1u);
}

TEST_F(StreamPanelsTest, TheTestButtonsPlayTheTestHeadsetAndTheLocalVideo) {
    feed->OnLeftButtonPressed();
    EXPECT_THAT(player.calls, ElementsAre("source " + LowStream("127.0.0.1:8001"), "play"));

    player.calls.clear();
    feed->OnRightButtonPressed();
    const std::string video = (AppInfo::AssetFolder() / "TestVideos" / "testvid5.flv").string();
    // The left button's stream is still playing, so it is stopped and cleared before the local
    // video is set.
    EXPECT_THAT(player.calls, ElementsAre("stop clear", "source " + video, "play"));
    EXPECT_THAT(view.capture.Lines(log::Level::Error), ElementsAre("ATTEMPTING"));
}

TEST_F(StreamPanelsTest, TheLeftTestButtonNeedsTheTestHeadsetSetting) {
    // The credentials are present, so the absent test address is the one thing that can hold the
    // button back.
    Settings withoutTestHeadset;
    withoutTestHeadset.Set("devicePortalUser", std::string("someone"));
    withoutTestHeadset.Set("devicePortalPassword", std::string("Other-Secret-9"));
    Settings::Install(std::move(withoutTestHeadset));
    // Set directly, without a recorded call: the press still stops what is playing, and then
    // neither sets a source nor plays.
    player.playing = true;

    feed->OnLeftButtonPressed();
    EXPECT_THAT(player.calls, ElementsAre("stop clear"));
    EXPECT_TRUE(view.capture.Contains(log::Level::Error, "testHeadsetAddress"));
}

} // namespace
} // namespace orvane
