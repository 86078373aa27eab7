#include "platform/media/FramePacer.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <gtest/gtest.h>

namespace orvane {
namespace {

using Clock = FramePacer::Clock;
constexpr double kFrame = 1.0 / 30;

Clock::time_point At(double seconds) {
    return Clock::time_point(
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds + 1000)));
}
double Seconds(Clock::time_point time) {
    return std::chrono::duration<double>(time.time_since_epoch()).count() - 1000;
}

struct Frame {
    double seconds;
    bool keyframe;
    double arrives;
};
struct Shown {
    double seconds;
    double at;
};
struct Playback {
    std::vector<Shown> shown;
    int catchUps = 0;
};

// A live stream of 30 fps in fragments of `perFragment` frames with a keyframe each `keyframeEvery`,
// each fragment arriving when its last frame is captured (plus `extra(fragment)`), its frames
// decoded 2 ms apart.
template <typename Extra>
std::vector<Frame> Stream(int frames, int perFragment, int keyframeEvery, Extra extra) {
    std::vector<Frame> stream;
    for (int i = 0; i < frames; ++i) {
        const int fragment = i / perFragment;
        const int last = (fragment + 1) * perFragment - 1;
        stream.push_back({i * kFrame, i % keyframeEvery == 0,
                          last * kFrame + extra(fragment) + 0.002 * (i % perFragment)});
    }
    return stream;
}

// Plays `stream` through the pacer as MediaPresenter does: each picture goes on show when due,
// or on its arrival when that is later; a catch-up drops the overdue pictures but the newest.
Playback Play(const std::vector<Frame>& stream) {
    FramePacer pacer(FramePacer::Source::Live);
    Playback playback;
    std::deque<Frame> queue;
    size_t next = 0;
    while (next < stream.size() || !queue.empty()) {
        const double arrival = next < stream.size() ? stream[next].arrives : INFINITY;
        const double due =
            queue.empty() ? INFINITY : Seconds(pacer.Due(queue.front().seconds, At(queue.front().arrives)));
        const double showAt = queue.empty() ? INFINITY : std::max(due, queue.front().arrives);
        if (arrival <= showAt) {
            queue.push_back(stream[next++]);
            if (pacer.Arrived(queue.back().seconds, queue.back().keyframe, At(arrival))) {
                ++playback.catchUps;
                while (queue.size() >= 2 && Seconds(pacer.Due(queue[1].seconds, At(arrival))) <= arrival)
                    queue.pop_front();
            }
            continue;
        }
        pacer.Showing(queue.front().seconds, At(queue.front().arrives), At(showAt));
        playback.shown.push_back({queue.front().seconds, showAt});
        queue.pop_front();
    }
    return playback;
}

double LongestGap(const std::vector<Shown>& shown) {
    double longest = 0;
    for (size_t i = 1; i < shown.size(); ++i)
        longest = std::max(longest, shown[i].at - shown[i - 1].at);
    return longest;
}

TEST(FramePacerTest, ShowsEveryFrameOfLongFragmentsAtItsOwnPace) {
    struct Case {
        int perFragment;
        int keyframeEvery;
    };
    for (Case c : {Case{30, 30}, Case{60, 60}, Case{1, 30}, Case{60, 30}}) {
        SCOPED_TRACE(c.perFragment);
        const Playback playback =
            Play(Stream(300, c.perFragment, c.keyframeEvery, [](int) { return 0.005; }));
        EXPECT_EQ(playback.catchUps, 0);
        ASSERT_EQ(playback.shown.size(), 300u);
        EXPECT_NEAR(LongestGap(playback.shown), kFrame, 0.003);
        // The first picture at once, then no later than the fragment allows: D behind capture.
        EXPECT_NEAR(playback.shown[0].at, (c.perFragment - 1) * kFrame + 0.005, 1e-6);
        for (const Shown& shown : playback.shown)
            EXPECT_LE(shown.at - shown.seconds, c.perFragment * kFrame + 0.01) << shown.seconds;
    }
}

TEST(FramePacerTest, ALateFragmentDelaysThePictureWithoutDroppingAny) {
    // The fourth of 1 s fragments comes 0.1 s late (less than the catch-up margin), the rest on time.
    const Playback playback =
        Play(Stream(300, 30, 30, [](int fragment) { return fragment == 3 ? 0.1 : 0.0; }));
    EXPECT_EQ(playback.catchUps, 0);
    ASSERT_EQ(playback.shown.size(), 300u);
    EXPECT_NEAR(LongestGap(playback.shown), 0.1 + kFrame, 0.003); // one freeze, no skip
}

TEST(FramePacerTest, AStallIsCaughtUpInOneJumpBackToTheFloor) {
    struct Case {
        int perFragment;
        double stall;
    };
    // 1 s fragments held back 2 s (three then come at once); one-frame fragments held back 0.6 s.
    for (Case c : {Case{30, 2.0}, Case{1, 0.6}}) {
        SCOPED_TRACE(c.perFragment);
        const int stalled = 90 / c.perFragment;
        const Playback playback = Play(Stream(600, c.perFragment, 30, [&](int fragment) {
            return fragment == stalled || fragment == stalled + 1 ? c.stall : 0.0;
        }));
        EXPECT_EQ(playback.catchUps, 1);
        // Back at the floor at the end: the newest picture shown no later than a fragment after capture.
        const Shown& last = playback.shown.back();
        EXPECT_LE(last.at - last.seconds, c.perFragment * kFrame + 0.02);
        // One jump: the pictures dropped were skipped all at once.
        int jumps = 0;
        for (size_t i = 1; i < playback.shown.size(); ++i)
            jumps += playback.shown[i].seconds - playback.shown[i - 1].seconds > 1.5 * kFrame;
        EXPECT_EQ(jumps, 1);
    }
}

TEST(FramePacerTest, AFileRestartsItsClockAfterAJumpOrAHoldUp) {
    FramePacer pacer(FramePacer::Source::File);
    EXPECT_EQ(pacer.Due(10.0, At(0)), At(0)); // the first picture anchors
    EXPECT_NEAR(Seconds(pacer.Due(11.0, At(0.5))), 1.0, 1e-6);
    EXPECT_NEAR(Seconds(pacer.Due(14.0, At(1.5))), 1.5, 1e-6); // 2.5 s ahead: a jump, shown now
    pacer.Showing(14.2, At(1.0), At(2.3));                     // held up 0.6 s: the clock restarts
    EXPECT_NEAR(Seconds(pacer.Due(14.3, At(2.3))), 2.4, 1e-6);
    pacer.Showing(14.3, At(2.0), At(2.5)); // 0.1 s late: played at once, the clock kept
    EXPECT_NEAR(Seconds(pacer.Due(14.4, At(2.5))), 2.5, 1e-6);
}

} // namespace
} // namespace orvane
