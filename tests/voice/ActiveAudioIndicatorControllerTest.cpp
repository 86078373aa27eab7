#include "voice/ActiveAudioIndicatorController.h"

#include "platform/runtime/RuntimeTestSupport.h"
#include "platform/ui/CanvasGroup.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

// The indicator, hidden at opacity 0 as the scene keeps it between uses.
struct Indicator {
    testing::ManualWorld world;
    GameObject& object = world.scene.CreateGameObject("TalkIndicator");
    CanvasGroup& group = object.AddComponent<CanvasGroup>();
    ActiveAudioIndicatorController* controller = nullptr;

    Indicator() {
        object.SetActive(false);
        group.alpha = 0;
        controller = &object.AddComponent<ActiveAudioIndicatorController>();
        world.Frame();
    }
};

TEST(ActiveAudioIndicatorControllerTest, FadesInWhenShownAndOutThenHidesAfterThreeTenths) {
    Indicator f;
    f.object.SetActive(true);
    EXPECT_EQ(f.controller->canvasGroup.get(), &f.group);
    f.world.Frames(5);
    EXPECT_NEAR(f.group.alpha, 0.5f, 1e-4);
    f.world.Frames(5);
    EXPECT_FLOAT_EQ(f.group.alpha, 1);

    f.controller->DisableOverlay();
    f.world.Frames(10);
    EXPECT_FLOAT_EQ(f.group.alpha, 0);
    EXPECT_TRUE(f.object.activeSelf()) << "hidden only 0.3 s after DisableOverlay";
    f.world.Frames(4); // 0.28 s
    EXPECT_TRUE(f.object.activeSelf());
    f.world.Frame(); // 0.30 s
    EXPECT_FALSE(f.object.activeSelf());
}

TEST(ActiveAudioIndicatorControllerTest, ShowingAgainBeforeThePendingHideDoesNotFadeItIn) {
    Indicator f;
    f.object.SetActive(true);
    f.world.Frames(10);
    f.controller->DisableOverlay();
    f.world.Frames(5); // 0.1 s into the fade out, still switched on
    f.object.SetActive(true);
    f.world.Frames(10); // past 0.3 s
    EXPECT_FALSE(f.object.activeSelf()) << "the pending WaitForFadeOut still hid it";
    EXPECT_FLOAT_EQ(f.group.alpha, 0);

    // The next time it is shown it fades in from 0.
    f.object.SetActive(true);
    f.world.Frame();
    EXPECT_NEAR(f.group.alpha, 0.1f, 1e-4);
}

// The talk control shows the indicator with EnableOverlay: a press within 0.3 s of a release keeps
// it up (the pending hide is dropped) and fades it back in from where the fade-out stood.
TEST(ActiveAudioIndicatorControllerTest, EnableOverlayWithinThePendingHideKeepsItShown) {
    Indicator f;
    f.controller->EnableOverlay();
    EXPECT_TRUE(f.object.activeSelf());
    f.world.Frames(10);
    EXPECT_FLOAT_EQ(f.group.alpha, 1);
    f.controller->DisableOverlay();
    f.world.Frames(5); // 0.1 s into the fade out
    f.controller->EnableOverlay();
    f.world.Frames(20); // well past the hide that was pending
    EXPECT_TRUE(f.object.activeSelf()) << "a press within 0.3 s of a release hid the indicator";
    EXPECT_FLOAT_EQ(f.group.alpha, 1);
}

TEST(ActiveAudioIndicatorControllerTest, TakesAGroupOfItsOwnWhenTheObjectHasNone) {
    testing::ManualWorld world;
    GameObject& object = world.scene.CreateGameObject("Bare");
    auto& controller = object.AddComponent<ActiveAudioIndicatorController>();
    ASSERT_TRUE(controller.canvasGroup);
    EXPECT_EQ(controller.canvasGroup.get(), object.GetComponent<CanvasGroup>());
}

} // namespace
} // namespace orvane
