#include "voice/equalizerstuff.h"

#include "VoiceTestSupport.h"
#include "platform/device/Log.h"
#include "platform/runtime/RuntimeTestSupport.h"
#include "platform/ui/RectTransform.h"

#include <cmath>
#include <gtest/gtest.h>
#include <sstream>

namespace orvane {
namespace {

class equalizerstuffTest : public testing::VoiceFixture {
protected:
    testing::ManualWorld world;
};

// The values of one verbose summary line, after its colon.
std::vector<float> Heights(const std::string& line) {
    std::istringstream values(line.substr(line.rfind(':') + 1));
    std::vector<float> heights;
    for (float height = 0; values >> height;)
        heights.push_back(height);
    return heights;
}

TEST_F(equalizerstuffTest, SilenceSetsTheFirstBarToLn10AndLogsTheFramesHeightsOnOneVerboseLine) {
    // Nothing is playing: the mix is silence.
    AudioOutput::SetShared(std::make_shared<AudioOutput>());
    GameObject& panel = world.scene.CreateGameObject("Spectrum");
    panel.AddComponent<RectTransform>().sizeDelta = {400, 100};
    // A bar stretched over the panel's height: its height is the anchors' span plus sizeDelta.y.
    GameObject& bar = world.scene.CreateGameObject("Bar", &panel);
    auto& rect = bar.AddComponent<RectTransform>();
    rect.anchorMin = {0.5f, 0};
    rect.anchorMax = {0.5f, 1};
    rect.sizeDelta = {12, 0};
    GameObject& unused = world.scene.CreateGameObject("Bar2", &panel);
    auto& unusedRect = unused.AddComponent<RectTransform>();
    auto& equalizer = panel.AddComponent<equalizerstuff>();
    equalizer.bars = {&bar, &unused};

    log::Capture logs;
    world.Frame();
    EXPECT_NEAR(rect.rect().height, std::log(10.0f), 1e-5);
    EXPECT_NEAR(rect.rect().height, 2.3026f, 1e-4);
    EXPECT_FLOAT_EQ(rect.rect().width, 12);
    EXPECT_EQ(unusedRect.sizeDelta.y, 100) << "only the first bar is driven";
    const auto lines = logs.Lines(log::Level::Verbose);
    ASSERT_EQ(lines.size(), 1u);
    const std::vector<float> heights = Heights(lines[0]);
    ASSERT_EQ(heights.size(), 254u) << lines[0];
    EXPECT_NEAR(heights.back(), 2.3026f, 1e-4);
    EXPECT_EQ(logs.Count(log::Level::Debug), 0u) << "nothing at the default level";
}

// 254 lines a frame buried everything else at the verbose level: now one line a second sums up
// the frames since the last one and gives the last frame's heights.
TEST_F(equalizerstuffTest, WritesAtMostOneVerboseLineASecond) {
    AudioOutput::SetShared(std::make_shared<AudioOutput>());
    GameObject& bar = world.scene.CreateGameObject("Bar");
    bar.AddComponent<RectTransform>();
    world.scene.CreateGameObject("Spectrum").AddComponent<equalizerstuff>().bars = {&bar};

    log::Capture logs;
    world.Frames(150); // 0 .. 2.98 s
    const auto lines = logs.Lines(log::Level::Verbose);
    ASSERT_EQ(lines.size(), 3u) << "at 0, 1 and 2 s";
    EXPECT_NE(lines[0].find("1 frame,"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("50 frames,"), std::string::npos) << lines[1];
    EXPECT_NE(lines[2].find("heights 2.3026..2.3026"), std::string::npos) << lines[2];
    EXPECT_EQ(Heights(lines[2]).size(), 254u);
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
