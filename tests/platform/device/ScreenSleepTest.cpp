#include "platform/device/ScreenSleep.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

class CountingScreenSleep : public ScreenSleep {
public:
    void SetSleepAllowed(bool allowed) override {
        ++calls;
        ScreenSleep::SetSleepAllowed(allowed);
    }
    int calls = 0;
};

TEST(ScreenSleepTest, InstalledReplacementReceivesCallsUntilTheBuiltInIsPutBack) {
    ScreenSleep& builtIn = ScreenSleep::Current();
    EXPECT_TRUE(builtIn.IsSleepAllowed());

    CountingScreenSleep replacement;
    ScreenSleep::Install(&replacement);
    ScreenSleep::Current().SetSleepAllowed(false);
    ScreenSleep::Install(nullptr);

    EXPECT_EQ(replacement.calls, 1);
    EXPECT_FALSE(replacement.IsSleepAllowed());
    EXPECT_EQ(&ScreenSleep::Current(), &builtIn);
    EXPECT_TRUE(builtIn.IsSleepAllowed());
}

} // namespace
} // namespace orvane
