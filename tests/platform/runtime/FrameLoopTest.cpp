// The frame loop after an idle wait: the wait owes no fixed steps once SkipBacklog is called,
// while scene time, and the timers that fall due during the wait, still move on. And what makes a
// sleeping loop wake: frame requests of components that act at times of their own.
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

// Asks for a frame at a time of its own from the late pass, after the timers, as a search started
// by a delayed call does.
struct LateRequester : Component {
    double wantedAt = -1;
    void LateUpdate() override {
        if (wantedAt >= 0)
            RequestFrameAt(std::exchange(wantedAt, -1));
    }
};

TEST(FrameRequestTest, ARequestHoldsUntilAFrameBeginsAtItsTimeAndALaterOneReplacesIt) {
    ManualWorld world;
    auto& requester = world.scene.CreateGameObject("search").AddComponent<LateRequester>();
    const auto& scheduler = world.scene.scheduler();
    requester.wantedAt = 0.5;
    world.Frame();
    ASSERT_EQ(scheduler.NextDeadline(), SecondsToDuration(0.5)) << "a request made late in the frame is kept";
    world.Frame(0.2); // woken early by something else
    EXPECT_EQ(scheduler.NextDeadline(), SecondsToDuration(0.5)) << "an earlier frame does not serve it";
    requester.wantedAt = 0.8;
    world.Frame(0.1);
    EXPECT_EQ(scheduler.NextDeadline(), SecondsToDuration(0.8)) << "one request per component, the latest";
    world.Frame(0.5);
    EXPECT_EQ(scheduler.NextDeadline(), std::nullopt) << "served by the frame at its time";
}

} // namespace
} // namespace orvane
