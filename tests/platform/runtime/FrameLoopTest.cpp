// The frame loop after an idle wait: the wait owes no fixed steps once SkipBacklog is called,
// while scene time, and the timers that fall due during the wait, still move on.
#include "platform/runtime/RuntimeTestSupport.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

using testing::ManualWorld;

// Counts fixed steps, as a fade does, and notes when its delayed call fires.
struct StepCounter : Component {
    int fixedSteps = 0;
    float lastDeltaTime = 0;
    std::optional<Duration> firedAt;

    void FixedUpdate() override { ++fixedSteps; }
    void Update() override { lastDeltaTime = scene().deltaTime(); }
    void Fire() { firedAt = scene().now(); }
    const MessageTable& Messages() const override {
        static const auto table = MessageTable::Of<StepCounter>({{"Fire", &StepCounter::Fire}});
        return table;
    }
};

struct IdleCase {
    const char* name;
    bool skip;
    int fixedStepsAfterWait;
    float deltaTime;
};

class FrameLoopIdle : public ::testing::TestWithParam<IdleCase> {};

TEST_P(FrameLoopIdle, TheFirstFrameAfterAWaitRunsWhatTheWaitOwes) {
    ManualWorld world;
    auto& counter = world.scene.CreateGameObject("fade").AddComponent<StepCounter>();
    world.Frame();
    world.Frame(0.03); // one fixed step, 0.01 s carried over
    counter.Invoke("Fire", 1.0);
    counter.fixedSteps = 0;

    world.clock.AdvanceSeconds(2.0); // idle: nothing drawn
    if (GetParam().skip)
        world.loop.SkipBacklog();
    world.Frame(0.01); // the frame the wake-up runs

    EXPECT_EQ(counter.fixedSteps, GetParam().fixedStepsAfterWait);
    EXPECT_NEAR(counter.lastDeltaTime, GetParam().deltaTime, 1e-6);
    EXPECT_EQ(world.scene.now(), std::chrono::milliseconds(2040));
    ASSERT_TRUE(counter.firedAt.has_value()) << "a timer due during the wait fires on waking";
    EXPECT_EQ(*counter.firedAt, std::chrono::milliseconds(2040));

    counter.fixedSteps = 0;
    world.Frames(5, 0.02); // afterwards the loop runs as before
    EXPECT_EQ(counter.fixedSteps, 5);
}

INSTANTIATE_TEST_SUITE_P(Cases, FrameLoopIdle,
                         ::testing::Values(
                             // the whole wait is owed: the catch-up limit of steps in one frame
                             IdleCase{"Backlog", false, 16, 2.01f},
                             // skipped: the carried 0.01 s and this frame's 0.01 s make one step
                             IdleCase{"Skipped", true, 1, 0.01f}),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST(FrameLoopIdleTest, SkippingBeforeTheFirstFrameChangesNothing) {
    ManualWorld world;
    auto& counter = world.scene.CreateGameObject("fade").AddComponent<StepCounter>();
    world.clock.AdvanceSeconds(5.0);
    world.loop.SkipBacklog();
    world.Frame();
    EXPECT_EQ(world.scene.now(), Duration{0});
    world.Frame(0.04);
    EXPECT_EQ(counter.fixedSteps, 2);
}

} // namespace
} // namespace orvane
