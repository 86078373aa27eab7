/*
 * Runs the spectrum component for single frames over a silent mix and checks the size it gives its
 * bar and what it logs. A shared audio output with no source playing supplies the silence. The
 * bar's parent has a fixed height and the bar is stretched over it, so the resulting height, not
 * the raw sizeDelta, is what counts. Without bars, each frame fails on its own.
 */
#include "voice/equalizerstuff.h"

#include "VoiceTestSupport.h"
#include "platform/device/Log.h"
#include "platform/runtime/RuntimeTestSupport.h"
#include "platform/ui/RectTransform.h"

#include <cmath>
#include <gtest/gtest.h>

namespace orvane {
namespace {

class equalizerstuffTest : public testing::VoiceFixture {
protected:
    testing::ManualWorld world;
};

TEST_F(equalizerstuffTest, SilenceSetsTheFirstBarToLn10AndLogs254VerboseLines) {
    // Nothing is playing: the mix is silence.
    AudioOutput::SetShared(std::make_shared<AudioOutput>());
    GameObject& panel = world.scene.CreateGameObject("Spectrum");
    panel.AddComponent<RectTransform>().sizeDelta = {400, 100};
    // A bar stretched over the panel's height: its height is the anchors' span plus sizeDelta.y.
    GameObject& bar = world.scene.CreateGameObject("Bar", &panel);
    auto& rect = bar.AddComponent<RectTransform>();
    rect.anchorMin = {0.5f, 0};
    rect.anchorMax = {0.5f, 1};
    // Height is 100 from the anchors plus sizeDelta.y, so a bar of 2.3026 needs a sizeDelta.y of
    // about -97.6974, not 2.3026.
    rect.sizeDelta = {12, 0};
    GameObject& unused = world.scene.CreateGameObject("Bar2", &panel);
    auto& unusedRect = unused.AddComponent<RectTransform>();
    auto& equalizer = panel.AddComponent<equalizerstuff>();
    equalizer.bars = {&bar, &unused};

    log::Capture logs;
    world.Frame();
    // The tolerance allows for float rounding: near 97.7 neighbouring floats lie about 0.0000076
    // apart, and adding the 100 back keeps that error.
    EXPECT_NEAR(rect.rect().height, std::log(10.0f), 1e-5);
    EXPECT_NEAR(rect.rect().height, 2.3026f, 1e-4);
    EXPECT_FLOAT_EQ(rect.rect().width, 12);
    // Still the value the rectangle was created with.
    EXPECT_EQ(unusedRect.sizeDelta.y, 100) << "only the first bar is driven";
    const auto lines = logs.Lines(log::Level::Verbose);
    ASSERT_EQ(lines.size(), 254u);
    EXPECT_NEAR(std::stof(lines.back()), 2.3026f, 1e-4);
    EXPECT_EQ(logs.Count(log::Level::Debug), 0u) << "nothing at the default level";
}

TEST_F(equalizerstuffTest, WithoutBarsEachFrameEndsWithAnError) {
    AudioOutput::SetShared(std::make_shared<AudioOutput>());
    world.scene.CreateGameObject("Spectrum").AddComponent<equalizerstuff>();
    log::Capture logs;
    world.Frames(2);
    // Two frames, two errors: the first failure does not switch the component off.
    EXPECT_EQ(logs.Count(log::Level::Error), 2u);
}

} // namespace
} // namespace orvane
