/*
 * Checks that a group's alpha and interactable switch act on its own object and on those below it,
 * combined with the groups further up.
 */
#include "platform/ui/CanvasGroup.h"

#include "platform/runtime/Scene.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

TEST(CanvasGroupTest, AlphaAndInteractionMultiplyDownTheTreeSkippingDisabledGroups) {
    Scene scene;
    GameObject& panel = scene.CreateGameObject("Panel");
    auto& outer = panel.AddComponent<CanvasGroup>();
    GameObject& inner = scene.CreateGameObject("Inner", &panel);
    auto& innerGroup = inner.AddComponent<CanvasGroup>();
    GameObject& leaf = scene.CreateGameObject("Leaf", &inner);
    outer.alpha = 0.5f;
    innerGroup.alpha = 0.5f;

    EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlpha(leaf), 0.25f);
    EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlpha(panel), 0.5f);
    // A disabled group drops out of the product, so the leaf goes from 0.5 * 0.5 to 0.5.
    innerGroup.SetEnabled(false);
    EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlpha(leaf), 0.5f);

    EXPECT_TRUE(CanvasGroup::EffectiveInteractable(leaf));
    outer.interactable = false;
    EXPECT_FALSE(CanvasGroup::EffectiveInteractable(leaf));
    // Without a group, alpha stays at the neutral 1.
    EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlpha(scene.CreateGameObject("Alone")), 1.0f);
}

} // namespace
} // namespace orvane
