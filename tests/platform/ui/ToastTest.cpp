#include "platform/ui/Toast.h"

#include "platform/runtime/RuntimeTestSupport.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <stdexcept>

namespace orvane {
namespace {

std::string CurrentText(Toast& toast) {
    // Current is null once the queue is empty.
    return toast.Current() ? toast.Current()->text : "(none)";
}

TEST(ToastTest, NoticesShowOneAfterAnotherForTheirDurations) {
    testing::ManualWorld world;
    Toast::Show(world.scene, "Select a Hololens");
    Toast::Show(world.scene, "Response sent for Anna", 1.0f);
    Toast& toast = Toast::Of(world.scene);
    EXPECT_EQ(toast.queuedCount(), 2u);
    EXPECT_EQ(toast.Current()->duration, Toast::kDefaultDuration);

    world.Frame();    // t = 0
    world.Frames(99); // t = 1.98
    EXPECT_EQ(CurrentText(toast), "Select a Hololens");
    // The end time is exclusive: at exactly 2.0 the first notice has already given way.
    world.Frame(); // t = 2.0
    EXPECT_EQ(CurrentText(toast), "Response sent for Anna");
    world.Frame(0.99); // t = 2.99
    EXPECT_EQ(CurrentText(toast), "Response sent for Anna");
    world.Frame(0.01); // t = 3.0
    EXPECT_EQ(CurrentText(toast), "(none)");
}

TEST(ToastTest, TheNextNoticeBeginsWhenThePreviousEndsEvenBetweenFrames) {
    testing::ManualWorld world;
    world.Frame();
    Toast::Show(world.scene, "a", 1.0f);
    Toast::Show(world.scene, "b", 1.0f);
    Toast::Show(world.scene, "c", 1.0f);
    Toast& toast = Toast::Of(world.scene);

    // Each notice starts at its predecessor's end, not at the frame that notices it, so "c" runs
    // from 2 to 3 and ends after the next half second.
    world.Frame(2.5); // "a" ended at 1, "b" at 2
    EXPECT_EQ(CurrentText(toast), "c");
    world.Frame(0.5);
    EXPECT_EQ(CurrentText(toast), "(none)");

    world.Frame(10);
    Toast::Show(world.scene, "later", 1.0f); // an empty queue starts the notice now
    world.Frame(0.5);
    EXPECT_EQ(CurrentText(toast), "later");
}

// A button pressed ten times a second for a minute: the same notice is not queued behind itself,
// so the queue stays as long as its distinct texts and the notice does not outlast the presses.
TEST(ToastTest, ANoticeAlreadyQueuedIsNotQueuedAgain) {
    testing::ManualWorld world;
    world.Frame();
    Toast& toast = Toast::Of(world.scene);
    size_t longest = 0;
    for (int press = 0; press < 600; ++press) {
        Toast::Show(world.scene, "Response sent for Anna");
        if (press == 300)
            Toast::Show(world.scene, "Alpha is already selected");
        world.Frame(0.1);
        longest = std::max(longest, toast.queuedCount());
    }
    EXPECT_LE(longest, 2u);
    world.Frame(Toast::kDefaultDuration * 2);
    EXPECT_EQ(CurrentText(toast), "(none)");
}

TEST(ToastTest, RefusesANegativeDuration) {
    testing::ManualWorld world;
    // The exception leaves the queue as it was.
    EXPECT_THROW(Toast::Show(world.scene, "x", -1.0f), std::invalid_argument);
    EXPECT_EQ(Toast::Of(world.scene).queuedCount(), 0u);
}

} // namespace
} // namespace orvane
