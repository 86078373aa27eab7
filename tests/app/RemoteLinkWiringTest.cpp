// The remote's own scene, as the program builds it, with its LinkEvents raised by hand: each event
// reaches the part of the screen it is for.
#include "app/RemoteScene.h"
#include "controls/ControlsScene.h"
#include "controls/PatientManager.h"
#include "controls/ResponseManager.h"
#include "link/LinkEvents.h"
#include "liveview/HololenseManager.h"
#include "platform/device/Log.h"
#include "platform/runtime/RuntimeTestSupport.h"
#include "voice/ServerData.h"

#include <cstdlib>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace orvane {
namespace {

using ::testing::ElementsAre;

// Builds the scene without any server or link, so the events raised by a test are the only link
// traffic the screen sees. Each test asserts that `events` was found before using it.
class RemoteLinkWiringTest : public ::testing::Test {
protected:
    // The audio driver is chosen before the scene is built, so that no sound device is needed, and
    // the loopback broadcast address keeps discovery on this machine. LinkEvents is looked up
    // after one frame has run.
    RemoteLinkWiringTest() {
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        RemoteSceneOptions options;
        options.broadcastAddress = "127.255.255.255";
        options.keepScreenAwake = false;
        RemoteScene::Build(world.scene, world.queue, options);
        world.Frame();
        events = LinkEvents::In(world.scene);
    }
    // Raises an event as a call's handler does, under the scene's failure rule.
    void Raise(const std::function<void()>& raise) { world.scene.Guarded(nullptr, "RpcTest", raise); }

    testing::ManualWorld world;
    LinkEvents* events = nullptr;
};

TEST_F(RemoteLinkWiringTest, ThePatientListFillsTheBoardThenTheSelector) {
    ASSERT_NE(events, nullptr);
    log::Capture capture;
    Raise([&] {
        events->patientList.Invoke(testing::Patients({{"Ann", "Adult_Male"}, {"Ben", "Adult_Female"}}));
    });
    ResponseManager& board = *ResponseManager::Instance();
    ASSERT_NE(board.patientstoload, nullptr);
    ASSERT_NE(board.activePatientCTL, nullptr);
    EXPECT_EQ(board.activePatientCTL->patientName, "Ann");
    EXPECT_EQ(PatientManager::ins()->allPatients().size(), 2u);
    // Only the two lines of interest are kept, in the order they were logged, so other debug
    // output cannot upset the comparison.
    std::vector<std::string> lines;
    for (const auto& line : capture.Lines(log::Level::Debug))
        if (line == "patient manager called" || line == "response manager called")
            lines.push_back(line);
    EXPECT_THAT(lines, ElementsAre("response manager called", "patient manager called"));

    Raise([&] { events->responseKeys.Invoke({"HelpMe", "Chest Pain"}); });
    EXPECT_EQ(board.responseButtons.size(), 2u);
    // Losing the link must empty the board that the two keys have just filled.
    Raise([&] { events->linkLost.Invoke(); });
    EXPECT_TRUE(board.responseButtons.empty());
}

TEST_F(RemoteLinkWiringTest, HeadsetsComeAndGoWithThePlayerObject) {
    ASSERT_NE(events, nullptr);
    HololenseManager& headsets = *HololenseManager::Instance();
    // Children are counted relative to the start, because the container may already hold some: two
    // headsets give before + 2, and the player's going must bring back exactly `before`.
    const size_t before = headsets.gameObject().childCount();
    Raise([&] { events->headsetList.Invoke({"HL-1", "HL-2"}, {"10.0.0.1", "10.0.0.2"}); });
    EXPECT_EQ(headsets.gameObject().childCount(), before + 2);
    Raise([&] { events->playerGone.Invoke(); });
    EXPECT_EQ(headsets.gameObject().childCount(), before);
}

// The event member is a function that is asked anew each time, so an id stored in ServerData after
// the wiring is still seen, and nullopt stands for not learnt yet.
TEST_F(RemoteLinkWiringTest, TheVoicePlayerIdIsTheVoiceHoldersOnceLearnt) {
    ASSERT_NE(events, nullptr);
    ASSERT_TRUE(events->voicePlayerId);
    EXPECT_EQ(events->voicePlayerId(), std::nullopt);
    world.scene.FindObjectOfType<ServerData>()->voicePlayerId = "voice-3";
    EXPECT_EQ(events->voicePlayerId(), "voice-3");
}

// Without the selector the list changes nothing: the handler ends before the board takes it.
TEST_F(RemoteLinkWiringTest, AMissingSelectorEndsTheHandlerBeforeTheBoardChanges) {
    ASSERT_NE(events, nullptr);
    // Although the board is filled first, the handler needs the selector before that. Guarded
    // turns the failure into a single logged error, and patientstoload stays null.
    world.scene.Destroy(PatientManager::ins()->gameObject());
    log::Capture capture;
    Raise([&] { events->patientList.Invoke(testing::Patients({{"Ann", "Adult_Male"}})); });
    EXPECT_EQ(ResponseManager::Instance()->patientstoload, nullptr);
    EXPECT_EQ(capture.Count(log::Level::Error), 1u);
}

} // namespace
} // namespace orvane
