#include "VideoViewFixture.h"
#include "liveview/DeviceManager.h"
#include "liveview/NetworkVideoPlayer.h"
#include "liveview/VideoPanelMessage.h"
#include "platform/device/Settings.h"
#include "platform/ui/Image.h"
#include "support/ChildProcess.h"

#include <gtest/gtest.h>
#include <thread>

namespace orvane {
namespace {

using namespace std::chrono_literals;

constexpr auto kWait = 20s; // bound of every wait: far beyond what each step needs

// The controls with the real player against a simulated headset on loopback.
class LiveStreamTest : public ::testing::Test {
protected:
    // Starts the simulated headset (by default one that asks for the test login) and lists it.
    void StartHeadset(std::vector<std::string> portal = {
                          "--set", std::string("devicePortalUser=") + testing::kPortalUser, "--set",
                          std::string("devicePortalPassword=") + testing::kPortalPassword}) {
        std::vector<std::string> arguments = {ORVANE_HEADSET_SIM, "--listen", "127.0.0.1:0"};
        arguments.insert(arguments.end(), portal.begin(), portal.end());
        sim = std::make_unique<test::ChildProcess>(arguments);
        port = test::ReadListeningPort(*sim, 30s);
        ASSERT_GT(port, 0) << "the headset simulator did not start";
        view.ListHeadsets({"Simulated"}, {"127.0.0.1:" + std::to_string(port)});
    }

    bool NoLineContains(std::string_view text) const {
        for (const log::Entry& entry : view.capture.Entries())
            if (entry.text.find(text) != std::string::npos)
                return false;
        return true;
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
    ASSERT_NO_FATAL_FAILURE(StartHeadset());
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

// Unset portal settings are an empty login: a headset whose portal asks for none plays.
TEST_F(LiveStreamTest, AHeadsetWithoutLoginPlaysWithTheSettingsUnset) {
    ASSERT_NO_FATAL_FAILURE(StartHeadset({"--no-login"}));
    SideLoadController::SetCredentials({});
    view.PressHeadset(0);
    view.Click(*view.playButton);
    ASSERT_TRUE(ShowsPicture()) << "no picture from the headset";
    EXPECT_EQ(view.capture.Count(log::Level::Error), 0u);
}

// A headset that asks for a login and gets none, or a wrong one: one error line says the login was
// refused, and no line names the login.
TEST_F(LiveStreamTest, AHeadsetThatRefusesTheLoginSaysSo) {
    ASSERT_NO_FATAL_FAILURE(StartHeadset());
    const std::string wrong = "Wrong-Guess-42";
    for (const DevicePortalCredentials& login :
         {DevicePortalCredentials{}, DevicePortalCredentials{testing::kPortalUser, wrong}}) {
        SCOPED_TRACE(login.password.value_or("<unset>"));
        view.capture.Clear();
        SideLoadController::SetCredentials(login);
        view.PressHeadset(0);
        view.Click(*view.playButton);
        ASSERT_TRUE(RunUntil([&] { return !view.player->IsPlaying(); }));
        const std::vector<std::string> errors = view.capture.Lines(log::Level::Error);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find("the login was refused (HTTP 401)"), std::string::npos) << errors[0];
        EXPECT_TRUE(NoLineContains(wrong));
        EXPECT_TRUE(NoLineContains(std::string(testing::kPortalUser) + ":"));
        EXPECT_EQ(Latest().frame, nullptr);
    }
}

TEST_F(LiveStreamTest, TheStreamPanelShowsTheLowStream) {
    ASSERT_NO_FATAL_FAILURE(StartHeadset());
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

// The video panel says in words what the picked headset's stream does: picked and not played yet,
// a headset that does not answer, one that refuses the login, a stream that broke off. The play control
// stands out while the panel asks for it.
class VideoPanelMessageTest : public LiveStreamTest {
protected:
    VideoPanelMessageTest() {
        panel = &view.housing->gameObject().AddComponent<VideoPanelMessage>();
        panel->player = *view.player;
        panel->message =
            view.scene.CreateGameObject("Message", &view.housing->gameObject()).AddComponent<Text>();
        panel->playIcon = view.playButton->GetComponent<Image>();
        view.world.Frame();
    }
    std::string Shown() const {
        return panel->message->gameObject().activeSelf() ? panel->message->text : "<hidden>";
    }
    bool PlayStandsOut() const { return panel->playIcon->color == panel->emphasis; }
    void ListUnanswered() {
        view.ListHeadsets({"Bay 1"},
                          {"127.0.0.1:" + std::to_string(test::FreeLoopbackPort(test::PortKind::Tcp))});
    }

    VideoPanelMessage* panel = nullptr;
};

TEST_F(VideoPanelMessageTest, APickedHeadsetAsksForPlay) {
    ListUnanswered();
    view.world.Frame();
    EXPECT_EQ(Shown(), "<hidden>") << "nothing picked";
    EXPECT_FALSE(PlayStandsOut());
    view.PressHeadset(0);
    view.world.Frame();
    EXPECT_EQ(Shown(), "<b>Bay 1</b>\nPress \u25B6 to watch");
    EXPECT_TRUE(PlayStandsOut());
}

TEST_F(VideoPanelMessageTest, AHeadsetThatDoesNotAnswerSaysSo) {
    ListUnanswered();
    view.PressHeadset(0);
    view.Click(*view.playButton);
    view.world.Frame();
    EXPECT_EQ(Shown(), "<hidden>") << "opening: the spinner shows";
    ASSERT_TRUE(RunUntil([&] { return !view.player->IsPlaying(); }));
    view.world.Frame();
    EXPECT_EQ(Shown(), "Bay 1 does not answer");
    EXPECT_FALSE(PlayStandsOut());
}

// A refused connection ends the stream before the panel's next frame: the panel never sees it
// opening, and still names what happened to the play.
TEST_F(VideoPanelMessageTest, AStreamThatFailsBeforeTheNextFrameIsStillSaid) {
    ListUnanswered();
    view.PressHeadset(0);
    view.world.Frame();
    view.Click(*view.playButton);
    std::this_thread::sleep_for(500ms); // the refusal is posted meanwhile
    view.world.Frame();
    ASSERT_FALSE(view.player->IsPlaying());
    EXPECT_EQ(Shown(), "Bay 1 does not answer");
    EXPECT_FALSE(PlayStandsOut());
}

TEST_F(VideoPanelMessageTest, AHeadsetThatRefusesTheLoginSaysSo) {
    ASSERT_NO_FATAL_FAILURE(StartHeadset());
    SideLoadController::SetCredentials({testing::kPortalUser, "Wrong-Guess-42"});
    view.PressHeadset(0);
    view.Click(*view.playButton);
    ASSERT_TRUE(RunUntil([&] { return !view.player->IsPlaying(); }));
    view.world.Frame();
    EXPECT_EQ(Shown(), "Simulated refused the device-portal login");
}

TEST_F(VideoPanelMessageTest, AStreamThatBreaksOffSaysSo) {
    ASSERT_NO_FATAL_FAILURE(StartHeadset());
    view.PressHeadset(0);
    view.Click(*view.playButton);
    ASSERT_TRUE(RunUntil([&] { return view.player->State() == MediaPlayerState::Playing; }));
    EXPECT_EQ(Shown(), "<hidden>");
    sim.reset(); // the headset goes away while it plays
    ASSERT_TRUE(RunUntil([&] { return !view.player->IsPlaying(); }));
    view.world.Frame();
    EXPECT_EQ(Shown(), "Simulated's stream broke off");

    // Play again: the headset is gone, so now it does not answer.
    view.Click(*view.playButton);
    ASSERT_TRUE(RunUntil([&] { return !view.player->IsPlaying(); }));
    view.world.Frame();
    EXPECT_EQ(Shown(), "Simulated does not answer");
}

} // namespace
} // namespace orvane
