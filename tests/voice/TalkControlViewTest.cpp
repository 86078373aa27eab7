/*
 * Takes the talk control through its idle, on-air and refused states and checks what it shows in
 * each. A test sets the fake permissions' answer, calls Pressed or Released on the view, then lets
 * the world run before it reads the label, background, meter and indicator. The fixture wires the
 * view to its parts by hand, with three distinct colours so that an assertion can tell the states
 * apart.
 */
#include "voice/TalkControlView.h"

#include "VoiceTestSupport.h"
#include "platform/runtime/RuntimeTestSupport.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "voice/ActiveAudioIndicatorController.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

constexpr Color kIdle{0.2f, 0.2f, 0.2f, 1};
constexpr Color kOnAir{0.8f, 0.1f, 0.1f, 1};
constexpr Color kDisabled{0.1f, 0.1f, 0.1f, 1};

// The talk control's parts and the talking indicator (hidden), with the view over them.
class TalkControlViewTest : public testing::VoiceFixture {
protected:
    // The constructor runs before SetUp installs the fake permissions, so nothing built here can
    // rely on them.
    TalkControlViewTest() {
        GameObject& talk = world.scene.CreateGameObject("Talk");
        view = &talk.AddComponent<TalkControlView>();
        view->background = &talk.AddComponent<Image>();
        view->label = &world.scene.CreateGameObject("Label", &talk).AddComponent<Text>();
        view->icon = &world.scene.CreateGameObject("Microphone", &talk).AddComponent<Image>();
        view->meter = &world.scene.CreateGameObject("Meter", &talk);
        view->idleColor = kIdle;
        view->onAirColor = kOnAir;
        view->disabledColor = kDisabled;
        GameObject& indicator = world.scene.CreateGameObject("TalkingIndicator");
        indicator.AddComponent<CanvasGroup>().alpha = 0;
        view->indicator = &indicator.AddComponent<ActiveAudioIndicatorController>();
        indicator.SetActive(false);
    }
    // Looks at the object's own active flag, not at the CanvasGroup's alpha.
    bool Indicating() { return view->indicator->gameObject().activeSelf(); }

    testing::ManualWorld world;
    TalkControlView* view = nullptr;
};

TEST_F(TalkControlViewTest, HeldWithAMicrophoneItIsOnAirAndReleasedItAsksToBeHeld) {
    permissions.granted = true;
    world.Frame();
    EXPECT_EQ(view->label->text, "Hold to talk");
    EXPECT_EQ(view->background->color, kIdle);
    EXPECT_FALSE(view->meter->activeSelf());

    view->Pressed();
    world.Frame();
    EXPECT_EQ(view->label->text, "<b>Talking…</b>");
    EXPECT_EQ(view->background->color, kOnAir);
    EXPECT_TRUE(view->meter->activeSelf());
    EXPECT_TRUE(Indicating());

    view->Released();
    // The indicator only has to be gone after twenty frames, not on the first one after the
    // release.
    world.Frames(20);
    EXPECT_EQ(view->label->text, "Hold to talk");
    EXPECT_EQ(view->background->color, kIdle);
    EXPECT_FALSE(Indicating());
}

TEST_F(TalkControlViewTest, WithoutAMicrophoneItLooksDisabledSaysWhyAndIsNeverOnAir) {
    struct Case {
        PermissionState refusal;
        const char* text;
    };
    // `granted` stays false throughout, so StateOf answers with each case's refusal.
    for (const Case& c : {Case{PermissionState::Unavailable, "No microphone found"},
                          Case{PermissionState::Refused, "Microphone not allowed"}}) {
        permissions.refusal = c.refusal;
        view->Pressed();
        world.Frame();
        EXPECT_EQ(view->label->text, c.text);
        EXPECT_EQ(view->background->color, kDisabled);
        // An ASSERT, because the next check dereferences the pointer.
        ASSERT_NE(view->icon->sprite.glyphName(), nullptr);
        EXPECT_EQ(*view->icon->sprite.glyphName(), "mic_off");
        EXPECT_FALSE(view->meter->activeSelf());
        EXPECT_FALSE(Indicating()) << "no talking indicator without a microphone";
        // Ends this press so that the second case starts with a new one on the same view.
        view->Released();
    }
}

} // namespace
} // namespace orvane
