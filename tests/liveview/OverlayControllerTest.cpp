#include "VideoViewFixture.h"
#include "platform/device/WindowMode.h"
#include "platform/ui/CanvasGroup.h"

#include <gtest/gtest.h>
#include <tuple>

namespace orvane {
namespace {

// Times are seconds of fixed steps (0.02 s each) after playback started.
class OverlayControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The order matters: a headset has to be listed and pressed before the play button has
        // something to start.
        view.ListHeadsets(2);
        view.PressHeadset(0);
        view.Click(*view.playButton); // counting down from 3 s
    }

    bool ControlsShown() const { return view.controls->activeSelf(); }
    OverlayController& overlay() const { return *view.overlayController; }

    testing::VideoView<testing::ScriptedPlayer> view;
};

TEST_F(OverlayControllerTest, ControlsStayThreeSecondsThenFadeOutOverPointEightAndHide) {
    view.RunFor(2.9);
    // startFadeIn is true while the countdown runs and turns false when the fade-out begins, so it
    // tells the two phases apart.
    EXPECT_TRUE(overlay().startFadeIn);
    EXPECT_FLOAT_EQ(view.OverlayAlpha(), 1);
    EXPECT_TRUE(ControlsShown());

    // 0.1 s of the 0.8 s fade has passed; an even fade would stand at 0.875. At 3.6 s it would be
    // at 0.25, and at 3.8 s it ends. The bounds leave room for single steps.
    view.RunFor(0.2); // 3.1 s: fading
    EXPECT_FALSE(overlay().startFadeIn);
    EXPECT_LT(view.OverlayAlpha(), 1);
    EXPECT_GT(view.OverlayAlpha(), 0.7f);
    EXPECT_TRUE(ControlsShown());

    view.RunFor(0.5); // 3.6 s: still fading
    EXPECT_GT(view.OverlayAlpha(), 0);
    EXPECT_LT(view.OverlayAlpha(), 0.5f);
    EXPECT_TRUE(ControlsShown());

    view.RunFor(0.3); // 3.9 s: hidden
    EXPECT_FLOAT_EQ(view.OverlayAlpha(), 0);
    EXPECT_FALSE(ControlsShown());

    view.RunFor(5); // and nothing more happens
    EXPECT_FALSE(ControlsShown());
    EXPECT_FALSE(overlay().startFadeIn);
}

TEST_F(OverlayControllerTest, ActivateDuringTheCountdownRestartsIt) {
    view.RunFor(2);
    overlay().ActivateOverlay();
    // One second was left; the call sets the full three again and does not add to the rest.
    EXPECT_FLOAT_EQ(overlay().fadeTimer, 3);

    view.RunFor(2.9); // 4.9 s: would have faded long ago
    EXPECT_TRUE(overlay().startFadeIn);
    EXPECT_FLOAT_EQ(view.OverlayAlpha(), 1);
    view.RunFor(0.2);
    EXPECT_FALSE(overlay().startFadeIn);
    // 6.1 s after the start, past the new end at 2 + 3 + 0.8 = 5.8 s.
    view.RunFor(1);
    EXPECT_FALSE(ControlsShown());
}

TEST_F(OverlayControllerTest, ActivateDuringTheFadeOutStopsItAndCountsAgain) {
    view.RunFor(3.4); // 0.4 s into the fade-out
    ASSERT_FALSE(overlay().startFadeIn);
    ASSERT_LT(view.OverlayAlpha(), 0.8f);

    overlay().ActivateOverlay();
    EXPECT_TRUE(overlay().startFadeIn);
    // At 4.4 s the interrupted fade would have ended 0.6 s ago. If it still ran beside the new
    // countdown, it would have hidden the controls.
    view.RunFor(1); // past the end of the stopped fade-out
    EXPECT_TRUE(ControlsShown());
    EXPECT_FLOAT_EQ(view.OverlayAlpha(), 1);
    EXPECT_TRUE(overlay().startFadeIn);

    view.RunFor(1.9); // 2.9 s after the call
    EXPECT_TRUE(overlay().startFadeIn);
    // 4 s after the call, beyond the 3.8 s that countdown and fade take together.
    view.RunFor(1.1);
    EXPECT_FALSE(ControlsShown());
}

TEST_F(OverlayControllerTest, ActivateOnceHiddenShowsTheControlsAgain) {
    view.RunFor(4);
    ASSERT_FALSE(ControlsShown());
    overlay().ActivateOverlay();
    EXPECT_TRUE(ControlsShown());
    view.RunFor(0.3);
    EXPECT_FLOAT_EQ(view.OverlayAlpha(), 1);
}

TEST_F(OverlayControllerTest, StopHoldsTheCountdownAndActivateIsIgnored) {
    view.RunFor(1);
    view.Click(*view.playButton); // stop
    view.RunFor(10);
    // Stopping resets the timer to the full 3 s instead of holding it at the 2 s that were left.
    EXPECT_FLOAT_EQ(overlay().fadeTimer, 3);
    EXPECT_TRUE(ControlsShown());
    EXPECT_FLOAT_EQ(view.OverlayAlpha(), 1);

    overlay().ActivateOverlay();
    EXPECT_FALSE(overlay().startFadeIn);
    view.RunFor(5);
    EXPECT_TRUE(ControlsShown());

    view.Click(*view.playButton); // a new start counts down again
    view.RunFor(4);
    EXPECT_FALSE(ControlsShown());
}

TEST_F(OverlayControllerTest, StopDuringTheFadeOutKeepsTheControlsReachable) {
    // 0.3 s into the fade. Left alone, it would hide the controls 0.5 s later, and with them the
    // button that starts playback again.
    view.RunFor(3.3);
    view.Click(*view.playButton); // stop while fading
    view.RunFor(2);
    EXPECT_TRUE(ControlsShown());
    EXPECT_FLOAT_EQ(view.OverlayAlpha(), 1);
}

TEST_F(OverlayControllerTest, FullScreenPressRestartsTheCountdown) {
    view.RunFor(2);
    view.Click(*view.fullScreenButton);
    EXPECT_FLOAT_EQ(overlay().fadeTimer, 3);
    view.RunFor(2.9);
    EXPECT_TRUE(overlay().startFadeIn);
}

// Sizes go through the anchors' arithmetic in float: equal to a few parts in a million.
void ExpectNear(Vector2 actual, Vector2 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3);
    EXPECT_NEAR(actual.y, expected.y, 1e-3);
}
void ExpectNear(Vector3 actual, Vector3 expected) {
    ExpectNear(Vector2{actual.x, actual.y}, Vector2{expected.x, expected.y});
    // Compared exactly: the anchors' arithmetic touches x and y but not z.
    EXPECT_EQ(actual.z, expected.z);
}

// A starting layout for the view. The name becomes part of the test's name, so it must be unique
// and made of letters, digits or underscores.
struct Placement {
    const char* name;
    Vector2 anchorMin;
    Vector2 anchorMax;
    Vector2 sizeDelta;
    Vector2 anchoredPosition;
};

// What full screen makes of the view on a canvas of that shape.
struct Shape {
    const char* name;
    Vector2 canvas;
    Vector2 fullScreenSize; // of the (turned) view
    float turn;
    bool windowFullScreen; // the window itself goes full screen
};

class FullScreenTest : public ::testing::TestWithParam<std::tuple<Placement, Shape>> {
protected:
    void SetUp() override { WindowMode::Current().SetFullScreen(false); }
    void TearDown() override { WindowMode::Current().SetFullScreen(false); }
    testing::VideoView<testing::ScriptedPlayer> view;
};

// Wider than tall the view covers the canvas upright and the window goes full screen; on a portrait
// canvas it is turned a quarter, as a handheld held sideways shows it, and the window stays.
TEST_P(FullScreenTest, CoversTheCanvasTurnedOnlyWhenPortraitAndComesBack) {
    const auto& [place, shape] = GetParam();
    view.canvas->sizeDelta = shape.canvas;
    for (RectTransform* rect : {view.housing, view.overlay}) {
        rect->anchorMin = place.anchorMin;
        rect->anchorMax = place.anchorMax;
        rect->sizeDelta = place.sizeDelta;
        rect->anchoredPosition = place.anchoredPosition;
    }
    view.world.Frame(); // the controller records the view's size and position
    const Rect original = view.housing->rect();
    const Vector3 position = view.housing->localPosition();

    view.Click(*view.fullScreenButton);
    view.world.Frame();
    for (RectTransform* rect : {view.housing, view.overlay}) {
        SCOPED_TRACE(rect->gameObject().name());
        ExpectNear(rect->rect().size(), shape.fullScreenSize);
        EXPECT_FLOAT_EQ(rect->localRotationZ, shape.turn);
        ExpectNear(rect->localPosition(), {0, 0, 0});
    }
    EXPECT_EQ(WindowMode::Current().IsFullScreen(), shape.windowFullScreen);
    EXPECT_EQ(view.Icon(*view.fullScreenButton), view.exitFullScreenSprite);

    view.Click(*view.fullScreenButton);
    view.world.Frame();
    for (RectTransform* rect : {view.housing, view.overlay}) {
        SCOPED_TRACE(rect->gameObject().name());
        ExpectNear(rect->rect().size(), original.size());
        EXPECT_FLOAT_EQ(rect->localRotationZ, 0);
        ExpectNear(rect->localPosition(), position);
        ExpectNear(rect->sizeDelta, place.sizeDelta);
        ExpectNear(rect->anchoredPosition, place.anchoredPosition);
    }
    EXPECT_FALSE(WindowMode::Current().IsFullScreen());
    EXPECT_EQ(view.Icon(*view.fullScreenButton), view.fullScreenSprite);
}

INSTANTIATE_TEST_SUITE_P(
    AnchorsAndShapes, FullScreenTest,
    ::testing::Combine(
        ::testing::Values(Placement{"Centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {800, 450}, {100, 50}},
                          Placement{"Stretched", {0.34f, 0}, {1, 1}, {-24, -40}, {6, -8}}),
        ::testing::Values(Shape{"Landscape", {1920, 1080}, {1920, 1080}, 0, true},
                          Shape{"Portrait", {1080, 1920}, {1920, 1080}, -90, false})),
    [](const auto& param) {
        return std::string(std::get<0>(param.param).name) + std::get<1>(param.param).name;
    });

// A canvas that changes while in full screen (the window going full screen, a handheld turned):
// the view keeps covering it, upright while it is wider than tall and turned while it is not.
TEST(FullScreenFollowTest, TheViewFollowsTheCanvasWhileInFullScreen) {
    testing::VideoView<testing::ScriptedPlayer> view;
    view.canvas->sizeDelta = {1080, 1920};
    view.world.Frame();
    view.Click(*view.fullScreenButton);
    view.world.Frame();
    EXPECT_FLOAT_EQ(view.housing->localRotationZ, -90);

    view.canvas->sizeDelta = {3413, 1920};
    view.world.Frame();
    for (RectTransform* rect : {view.housing, view.overlay}) {
        SCOPED_TRACE(rect->gameObject().name());
        ExpectNear(rect->rect().size(), {3413, 1920});
        EXPECT_FLOAT_EQ(rect->localRotationZ, 0);
        ExpectNear(rect->localPosition(), {0, 0, 0});
    }
    view.canvas->sizeDelta = {1080, 2400};
    view.world.Frame();
    ExpectNear(view.housing->rect().size(), {2400, 1080});
    EXPECT_FLOAT_EQ(view.housing->localRotationZ, -90);

    view.Click(*view.fullScreenButton);
    view.world.Frame();
    EXPECT_FLOAT_EQ(view.housing->localRotationZ, 0);
    EXPECT_FLOAT_EQ(view.overlay->localRotationZ, 0);
    ExpectNear(view.housing->rect().size(), {800, 450});
    WindowMode::Current().SetFullScreen(false);
}

// Cards that lie over the video elsewhere are kept off it in full screen, and take no taps there.
TEST(FullScreenHiddenTest, GroupsHiddenInFullScreenComeBackAfter) {
    testing::VideoView<testing::ScriptedPlayer> view;
    GameObject& card = view.scene.CreateGameObject("Card", &view.canvas->gameObject());
    auto& group = card.AddComponent<CanvasGroup>();
    view.fullScreen->hiddenInFullScreen.emplace_back(group);
    view.world.Frame();

    view.Click(*view.fullScreenButton);
    EXPECT_EQ(group.alpha, 0);
    EXPECT_FALSE(group.blocksRaycasts);
    EXPECT_FALSE(group.interactable);
    view.Click(*view.fullScreenButton);
    EXPECT_EQ(group.alpha, 1);
    EXPECT_TRUE(group.blocksRaycasts);
    EXPECT_TRUE(group.interactable);
    WindowMode::Current().SetFullScreen(false);
}

} // namespace
} // namespace orvane
