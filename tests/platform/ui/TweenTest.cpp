/*
 * Checks alpha fades on a CanvasGroup. FadeAlpha registers a fade with the scene's Tween, and each
 * frame then writes the interpolated alpha until the fade ends and is removed.
 */
#include "platform/ui/Tween.h"

#include "platform/runtime/RuntimeTestSupport.h"
#include "platform/ui/CanvasGroup.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace orvane {
namespace {

TEST(TweenTest, FadesLinearlyInSceneTimeAndEndsAtTheTarget) {
    testing::ManualWorld world;
    auto& group = world.scene.CreateGameObject("Overlay").AddComponent<CanvasGroup>();
    world.Frame();
    Tween::FadeAlpha(group, 0, 0.8f);

    world.Frames(10); // t = 0.2
    // A quarter of the fade has passed: 1 - 0.2 / 0.8 = 0.75.
    EXPECT_NEAR(group.alpha, 0.75f, 1e-5);
    world.Frames(30); // t = 0.8
    // An exact comparison, since the end writes the target itself rather than an interpolated
    // value.
    EXPECT_EQ(group.alpha, 0);
    EXPECT_EQ(Tween::Of(world.scene).runningCount(), 0u);
}

TEST(TweenTest, TwoFadesOnOneGroupEachRunToTheirOwnEnd) {
    testing::ManualWorld world;
    auto& group = world.scene.CreateGameObject("Overlay").AddComponent<CanvasGroup>();
    world.Frame();
    Tween::FadeAlpha(group, 0, 1.0f); // 1 -> 0 over 1 s
    world.Frame(0.5);
    EXPECT_NEAR(group.alpha, 0.5f, 1e-5);
    // The start value is the alpha at this call, 0.5. The first fade keeps running and is
    // overwritten on each frame: at 0.6 it gives 0.4, but the second leaves 0.75.
    Tween::FadeAlpha(group, 1, 0.2f); // 0.5 -> 1 over 0.2 s, started later so it writes last

    world.Frame(0.1); // t = 0.6
    EXPECT_NEAR(group.alpha, 0.75f, 1e-5);
    world.Frame(0.1); // t = 0.7: the second fade ends at 1
    EXPECT_EQ(group.alpha, 1);
    world.Frame(0.1); // t = 0.8: the first one is still running
    EXPECT_NEAR(group.alpha, 0.2f, 1e-5);
    world.Frame(0.2);
    EXPECT_EQ(group.alpha, 0);
    EXPECT_EQ(Tween::Of(world.scene).runningCount(), 0u);
}

TEST(TweenTest, ZeroDurationSetsAtOnceNegativeIsRefusedAndADestroyedGroupEndsItsFade) {
    testing::ManualWorld world;
    auto& group = world.scene.CreateGameObject("A").AddComponent<CanvasGroup>();
    Tween::FadeAlpha(group, 0.3f, 0);
    // No frame has run yet, so a zero duration must act inside the call.
    EXPECT_EQ(group.alpha, 0.3f);
    EXPECT_THROW(Tween::FadeAlpha(group, 1, -0.1f), std::invalid_argument);

    Tween::FadeAlpha(group, 1, 1.0f);
    // Only the last fade counts; neither the immediate nor the refused one was left running.
    EXPECT_EQ(Tween::Of(world.scene).runningCount(), 1u);
    world.scene.Destroy(group.gameObject());
    world.Frame();
    EXPECT_EQ(Tween::Of(world.scene).runningCount(), 0u);
}

} // namespace
} // namespace orvane
