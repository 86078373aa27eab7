// The headset buttons of the remote's own scene can be read in both states: the label against what
// lies under it has a contrast ratio of at least 4.5:1 (the WCAG measure for body text), computed
// from the scene's colours.
#include "app/RemoteOnLoopback.h"
#include "liveview/HololenseButtonBehaviour.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Scene.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace orvane {
namespace {

double Luminance(Color c) {
    const auto linear = [](float channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}

double Contrast(Color a, Color b) {
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST(HeadsetColoursTest, BothStatesOfAHeadsetButtonAreReadable) {
    testing::RemoteOnLoopback remote;
    const GameObject* button = remote.remote.scene.FindIncludingInactive("Templates/HeadsetButton");
    ASSERT_NE(button, nullptr);
    const auto& behaviour = *button->GetComponent<HololenseButtonBehaviour>();
    const GameObject& indicator = *behaviour.pressedIndicator;
    // The selected state's background is the indicator, over the whole button.
    const auto& cover = *indicator.GetComponent<RectTransform>();
    EXPECT_EQ(cover.anchorMin, (Vector2{0, 0}));
    EXPECT_EQ(cover.anchorMax, (Vector2{1, 1}));

    const Color unselected = button->GetComponent<Image>()->color;
    const Color selected = indicator.GetComponent<Image>()->color;
    EXPECT_GE(Contrast(behaviour._blackText, unselected), 4.5);
    EXPECT_GE(Contrast(behaviour._offWhiteText, selected), 4.5);
}

} // namespace
} // namespace orvane
