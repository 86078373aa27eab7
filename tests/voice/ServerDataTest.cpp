#include "voice/ServerData.h"

#include "VoiceTestSupport.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/Microphone.h"
#include "platform/device/Log.h"
#include "platform/runtime/RuntimeTestSupport.h"
#include "platform/voicechat/VoiceBroadcastTrigger.h"
#include "platform/voicechat/VoiceChat.h"
#include "voice/GameManager.h"
#include "voice/MicrophoneAndroidPermissions.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace orvane {
namespace {

using testing::ManualWorld;

// The remote's voice objects: the chat (switched off), the push-to-talk trigger, the app-start
// object with its permission component, and the holder with its audio player.
class ServerDataTest : public testing::VoiceFixture {
protected:
    // Both flags default to the full set of objects. Without the chat, `chat` stays null and is
    // handed to the component as null.
    void Build(bool withChat = true, bool withGameManager = true) {
        if (withChat) {
            GameObject& voice = world.scene.CreateGameObject("VoiceChat");
            // Switched off before the component is added, so that it is ServerData that brings the
            // chat to life.
            voice.SetActive(false);
            chat = &voice.AddComponent<VoiceChat>();
            chat->mainThreadQueue = &world.queue;
        }
        trigger = &world.scene.CreateGameObject("PushToTalk").AddComponent<VoiceBroadcastTrigger>();
        if (withGameManager) {
            GameObject& app = world.scene.CreateGameObject("GameManager");
            app.AddComponent<GameManager>();
            app.AddComponent<MicrophoneAndroidPermissions>();
        }
        GameObject& holder = world.scene.CreateGameObject("ServerData");
        holder.AddComponent<AudioSource>();
        // The holder is off while ServerData is added, so that voiceComms is set before the
        // component becomes active.
        holder.SetActive(false);
        data = &holder.AddComponent<ServerData>();
        data->voiceComms = chat;
        holder.SetActive(true);
    }
    void TearDown() override {
        // Recording goes on after a test that started it, so it is ended here, before the base
        // class drops the shared audio output.
        Microphone::End("");
        testing::VoiceFixture::TearDown();
    }
    // Steps 20 ms frames until scene time reaches `seconds`.
    void RunUntil(double seconds) {
        // Adding 0.02 again and again can end a hair below the target; without the tolerance such
        // a sum would cost one frame too many and blur the checks at 0.48 and 0.5.
        while (world.scene.time() + 1e-9 < seconds)
            world.Frame(0.02);
    }

    log::Capture logs; // the warnings of a chat without a network stay off the console
    ManualWorld world;
    VoiceChat* chat = nullptr;
    VoiceBroadcastTrigger* trigger = nullptr;
    ServerData* data = nullptr;
};

TEST_F(ServerDataTest, SwitchesTheChatOnAtHalfASecondAndLearnsThePlayerIdAtOneSecond) {
    Build();
    world.Frame(); // first frame, time 0
    EXPECT_EQ(data->audioSource.get(), data->GetComponent<AudioSource>());
    EXPECT_EQ(data->_vcBroadcaster.get(), trigger);
    // With 20 ms frames this is the last frame before half a second, so the two checks pin the
    // switch to a single frame.
    RunUntil(0.48);
    EXPECT_FALSE(chat->isOn());
    RunUntil(0.5);
    EXPECT_TRUE(chat->isOn());
    EXPECT_TRUE(chat->gameObject().activeSelf());
    RunUntil(0.98);
    EXPECT_FALSE(data->voicePlayerId);
    RunUntil(1.0);
    ASSERT_TRUE(data->voicePlayerId);
    EXPECT_EQ(*data->voicePlayerId, chat->localPlayerName());
    EXPECT_EQ(data->voicePlayerId->size(), 16u);
}

TEST_F(ServerDataTest, WithoutAVoiceChatNothingStartsAndNoIdIsLearnt) {
    Build(/*withChat=*/false);
    // Twice the time at which the id would be learnt, so a late start would show too.
    RunUntil(2.0);
    EXPECT_FALSE(data->voicePlayerId);
    EXPECT_EQ(logs.Count(log::Level::Error), 0u);
}

TEST_F(ServerDataTest, PushToTalkBeforeStartUpUnmutesButTransmitsOnlyOnceTheChatIsOn) {
    Build();
    RunUntil(0.2);
    data->ActivateMic();
    EXPECT_FALSE(trigger->isMuted());
    EXPECT_FALSE(chat->isTransmitting());
    // No second press: the trigger stays unmuted from 0.2 s and the transmission opens when the
    // chat comes on.
    RunUntil(0.5);
    EXPECT_TRUE(chat->isOn());
    EXPECT_TRUE(chat->isTransmitting());
}

TEST_F(ServerDataTest, ActivateMicTwiceThenDeactivateMicOnceClosesTheTransmission) {
    Build();
    data->releaseTail = 0; // closes at the release itself
    RunUntil(0.5);
    data->ActivateMic();
    data->ActivateMic();
    EXPECT_TRUE(chat->isTransmitting());
    data->DeactivateMic();
    EXPECT_TRUE(trigger->isMuted());
    EXPECT_FALSE(chat->isTransmitting());
    // The permission was asked for on the component's first frame and on each press while refused.
    EXPECT_EQ(permissions.requests.size(), 3u);
    EXPECT_EQ(permissions.requests.front(), "android.permission.RECORD_AUDIO");
}

// The transmission stays open for the release tail, so the last word is not clipped; a new press
// within the tail keeps it open without a gap.
TEST_F(ServerDataTest, TheTransmissionStaysOpenForTheReleaseTailAndANewPressWithinItKeepsItOpen) {
    Build();
    data->releaseTail = 0.2;
    RunUntil(0.5);
    data->ActivateMic();
    data->DeactivateMic(); // at 0.5 s
    RunUntil(0.68);
    EXPECT_FALSE(trigger->isMuted()) << "still inside the tail";
    EXPECT_TRUE(chat->isTransmitting());
    RunUntil(0.72);
    EXPECT_TRUE(trigger->isMuted()) << "the tail is over";
    EXPECT_FALSE(chat->isTransmitting());

    data->ActivateMic();
    data->DeactivateMic(); // at 0.72 s: the tail would end at 0.92 s
    RunUntil(0.82);
    data->ActivateMic(); // pressed again within the tail
    RunUntil(1.2);
    EXPECT_FALSE(trigger->isMuted()) << "the first release's tail closed the new press";
    data->DeactivateMic(); // at 1.2 s
    RunUntil(1.38);
    EXPECT_FALSE(trigger->isMuted());
    RunUntil(1.42);
    EXPECT_TRUE(trigger->isMuted());
}

TEST_F(ServerDataTest, AGrantedPermissionIsNotAskedForAgain) {
    // Set before Build, so that the permission component already finds the grant on its first
    // frame.
    permissions.granted = true;
    Build();
    world.Frame();
    data->ActivateMic();
    EXPECT_TRUE(permissions.requests.empty());
    EXPECT_FALSE(trigger->isMuted());
}

TEST_F(ServerDataTest, WithoutAnAppStartObjectActivateMicStopsAtThePermissionStep) {
    Build(/*withChat=*/true, /*withGameManager=*/false);
    world.Frame();
    // Called by name through the scene; the failed step then shows up as an error in the log and
    // the test goes on to check what was left undone.
    world.scene.CallOperation(*data, "ActivateMic");
    EXPECT_TRUE(trigger->isMuted()) << "the transmission stays closed";
    EXPECT_TRUE(logs.Contains(log::Level::Error, "no MicrophoneAndroidPermissions"));
    // The object made on demand is the registered app-start component from now on.
    GameObject* made = world.scene.Find("EKGManager");
    ASSERT_NE(made, nullptr);
    // The lookup gives back the object made during the press instead of making another.
    EXPECT_EQ(&GameManager::Instance(world.scene), made->GetComponent<GameManager>());
}

TEST_F(ServerDataTest, WithoutATriggerThePushToTalkChangesNothing) {
    Build();
    // Removed before the first frame, when ServerData looks for its trigger. The fixture's pointer
    // is cleared because it would dangle.
    world.scene.Destroy(trigger->gameObject());
    trigger = nullptr;
    RunUntil(0.5);
    data->ActivateMic();
    EXPECT_FALSE(data->_vcBroadcaster);
    EXPECT_FALSE(chat->isTransmitting());
    // Nothing to check afterwards; a release without a trigger only has to return normally.
    data->DeactivateMic();
}

TEST_F(ServerDataTest, ASecondGameManagerDestroysItsOwnObject) {
    Build();
    GameObject& second = world.scene.CreateGameObject("Second");
    second.AddComponent<GameManager>();
    world.Frame();
    EXPECT_EQ(world.scene.Find("Second"), nullptr);
    // Build's manager came first and stays the registered one; the later one takes its whole
    // object with it, not just the component.
    EXPECT_EQ(GameManager::Instance(world.scene).gameObject().name(), "GameManager");
}

TEST_F(ServerDataTest, LoopBackPlaysTheMicrophoneOnceItsFirstSamplesCome) {
    Build();
    world.Frame();
    data->VoiceMicrophoneChecker();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Samples arrive in real time from the audio driver, so the loop sleeps as long as it advances
    // the scene. The deadline ends it if none come, and the assertion below then fails.
    while (!data->audioSource->isPlaying() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        world.Frame(0.005);
    }
    ASSERT_TRUE(data->audioSource->isPlaying());
    ASSERT_TRUE(data->audioSource->clip);
    EXPECT_TRUE(data->audioSource->loop);
    // A buffer of 100 seconds at 44100 samples a second: 4,410,000 samples.
    EXPECT_EQ(data->audioSource->clip->samples(), 100 * 44100);
    EXPECT_EQ(data->audioSource->clip->frequency(), 44100);
    data->VoiceMicCheckerOff();
    EXPECT_FALSE(data->audioSource->isPlaying());
    // Switching the checker off stops playback only.
    EXPECT_TRUE(Microphone::IsRecording("")) << "the microphone keeps recording";
}

} // namespace
} // namespace orvane
