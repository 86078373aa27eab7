/*
 * Timing tests of the playback overlay on a scripted player, followed by tests of the full-screen
 * turn. Starting playback begins a 3 s countdown, a 0.8 s fade-out follows, and then the controls
 * are hidden. Activating the overlay, stopping or pressing full screen interrupts that course at
 * chosen moments. Time moves by fixed steps through RunFor, so the moments add up from the click
 * in SetUp.
 */
#include "VideoViewFixture.h"

#include <gtest/gtest.h>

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

class FullScreenTest : public ::testing::TestWithParam<Placement> {
protected:
    testing::VideoView<testing::ScriptedPlayer> view;
};

TEST_P(FullScreenTest, TurnsAndStretchesOverTheCanvasAndBack) {
    const Placement& place = GetParam();
    // The housing and the overlay get the same layout, because they have to turn and return
    // together.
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
    for (RectTransform* rect : {view.housing, view.overlay}) {
        SCOPED_TRACE(rect->gameObject().name());
        // The size is in the rectangle's own axes; after the quarter turn it covers 1920 across
        // and 1080 up.
        ExpectNear(rect->rect().size(), {1080, 1920});
        EXPECT_FLOAT_EQ(rect->localRotationZ, -90);
        ExpectNear(rect->localPosition(), {0, 0, 0});
    }

    view.Click(*view.fullScreenButton);
    for (RectTransform* rect : {view.housing, view.overlay}) {
        SCOPED_TRACE(rect->gameObject().name());
        ExpectNear(rect->rect().size(), original.size());
        EXPECT_FLOAT_EQ(rect->localRotationZ, 0);
        ExpectNear(rect->localPosition(), position);
        ExpectNear(rect->sizeDelta, place.sizeDelta);
        ExpectNear(rect->anchoredPosition, place.anchoredPosition);
    }
}

// With coinciding anchors sizeDelta is the size itself, 800 x 450. With spread anchors it is a
// difference from the anchored span, so the width is 0.66 of the parent's less 24. The way back
// has to restore both kinds.
INSTANTIATE_TEST_SUITE_P(
    Anchors, FullScreenTest,
    ::testing::Values(Placement{"Centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {800, 450}, {100, 50}},
                      Placement{"Stretched", {0.34f, 0}, {1, 1}, {-24, -40}, {6, -8}}),
    [](const auto& param) { return std::string(param.param.name); });

} // namespace
} // namespace orvane
