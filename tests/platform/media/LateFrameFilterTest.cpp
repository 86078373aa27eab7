#include "platform/media/LateFrameFilter.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace orvane {
namespace {

using namespace std::chrono_literals;
using Clock = LateFrameFilter::Clock;

// Pictures 1/30 s apart; `arrival(i)` says when picture i is decoded.
template <typename Arrival> std::vector<bool> Decisions(int count, Arrival arrival) {
    LateFrameFilter filter;
    std::vector<bool> shown;
    for (int i = 0; i < count; ++i)
        shown.push_back(filter.Show(i / 30.0, Clock::time_point(arrival(i))));
    return shown;
}

std::chrono::nanoseconds At(double seconds) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(seconds + 100));
}

TEST(LateFrameFilterTest, ShowsEveryPictureOfASteadyStream) {
    std::vector<bool> shown = Decisions(90, [](int i) { return At(i / 30.0 + 0.02); });
    EXPECT_EQ(std::count(shown.begin(), shown.end(), false), 0);
}

TEST(LateFrameFilterTest, SkipsTheBacklogOfAHiccupAndCatchesUp) {
    // Pictures 30..44 are held up for half a second, then arrive at once with picture 45.
    std::vector<bool> shown = Decisions(90, [](int i) {
        if (i >= 30 && i <= 45)
            return At(45 / 30.0 + 0.02 + (i - 30) * 0.001);
        return At(i / 30.0 + 0.02);
    });
    for (int i = 0; i < 30; ++i)
        EXPECT_TRUE(shown[i]) << i;
    int dropped = 0;
    for (int i = 30; i < 45; ++i)
        dropped += !shown[i];
    EXPECT_GE(dropped, 10); // the stale part of the burst is not converted
    for (int i = 45; i < 90; ++i)
        EXPECT_TRUE(shown[i]) << i; // back at the live edge
}

TEST(LateFrameFilterTest, AcceptsALastingNewDelayAndNeverFreezes) {
    // From picture 30 on, everything comes 0.5 s later than before, for good.
    std::vector<bool> shown = Decisions(120, [](int i) { return At(i / 30.0 + (i >= 30 ? 0.5 : 0.0)); });
    int longestGap = 0, gap = 0;
    for (bool show : shown) {
        gap = show ? 0 : gap + 1;
        longestGap = std::max(longestGap, gap);
    }
    EXPECT_LE(longestGap, 8); // at most kMaxGap (250 ms) without a new picture
    for (int i = 70; i < 120; ++i)
        EXPECT_TRUE(shown[i]) << i; // settled after kSettle
}

} // namespace
} // namespace orvane
