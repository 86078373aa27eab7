#include "platform/device/LogRateLimit.h"

#include <gtest/gtest.h>

namespace orvane::log {
namespace {

using namespace std::chrono_literals;

// Counts how often it is formatted: lines held back must cost no formatting.
struct Counted {
    int* formatted;
};

} // namespace
} // namespace orvane::log

template <> struct fmt::formatter<orvane::log::Counted> : fmt::formatter<int> {
    auto format(orvane::log::Counted counted, fmt::format_context& context) const {
        return fmt::formatter<int>::format(++*counted.formatted, context);
    }
};

namespace orvane::log {
namespace {

class LogRateLimitTest : public ::testing::Test {
protected:
    LogRateLimit::Clock Clock() {
        return [this] { return now; };
    }

    std::chrono::steady_clock::time_point now{};
    Capture capture;
};

TEST_F(LogRateLimitTest, HoldsBackLinesPastTheLimitAndSummarisesThemAtTheNextSecond) {
    LogRateLimit limit("test lines", 3, Clock());
    int formatted = 0;
    for (int i = 0; i < 10; ++i)
        limit.Warning("line {}", Counted{&formatted});
    now += 900ms;
    limit.Warning("line {}", Counted{&formatted});
    EXPECT_EQ(formatted, 3);
    EXPECT_EQ(capture.Lines(Level::Warning), (std::vector<std::string>{"line 1", "line 2", "line 3"}));

    now += 300ms; // the second has ended: the summary comes before the next line
    for (int i = 0; i < 4; ++i)
        limit.Warning("late {}", i);
    const std::vector<std::string> lines = capture.Lines(Level::Warning);
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(
        lines[3],
        "... and 8 more test lines in the 1.2 s before this line, not logged (at most 3 lines a second).");
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 4, lines.end()),
              (std::vector<std::string>{"late 0", "late 1", "late 2"}));
}

TEST_F(LogRateLimitTest, ASiteWithinItsLimitWritesEveryLineAndNoSummary) {
    LogRateLimit limit("test lines", 2, Clock());
    for (int second = 0; second < 5; ++second) {
        limit.Warning("a");
        now += 999ms;
        limit.Warning("b");
        now += 1ms;
    }
    EXPECT_EQ(capture.Count(Level::Warning), 10u);
}

TEST_F(LogRateLimitTest, DestructionWritesTheSummaryOwedAtTheHighestLevelHeld) {
    {
        LogRateLimit limit("dropped calls", 2, Clock());
        limit.Warning("first");
        limit.Warning("second");
        limit.Warning("held");
        limit.Error("held error");
        limit.Warning("held");
        now += 400ms;
    }
    EXPECT_EQ(capture.Lines(Level::Warning), (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(capture.Lines(Level::Error),
              std::vector<std::string>{"... and 3 more dropped calls in the 0.4 s before this line, not "
                                       "logged (at most 2 lines a second)."});
}

} // namespace
} // namespace orvane::log
