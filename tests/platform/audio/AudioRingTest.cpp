/*
 * Checks the queue that holds interleaved audio between a writer and a reader. Write returns how
 * many frames were lost, because a full ring gives up its oldest audio to keep the newest, and
 * Read returns how many frames it delivered. Counting sequences make a lost or reordered sample
 * visible.
 */
#include "platform/audio/AudioRing.h"

#include <gtest/gtest.h>
#include <numeric>
#include <vector>

namespace orvane {
namespace {

std::vector<float> Count(float from, size_t n) {
    std::vector<float> values(n);
    std::iota(values.begin(), values.end(), from);
    return values;
}

std::vector<float> ReadAll(AudioRing& ring) {
    std::vector<float> out(ring.QueuedFrames() * ring.FrameSize());
    // Read returns frames, so the count is multiplied by the frame size to trim the buffer to the
    // samples delivered.
    out.resize(ring.Read(out) * ring.FrameSize());
    return out;
}

TEST(AudioRing, OverflowDropsTheOldestFrames) {
    AudioRing ring(1, 4);
    EXPECT_EQ(ring.Write(Count(1, 3)), 0u);
    EXPECT_EQ(ring.Write(Count(4, 3)), 2u); // 1 and 2 make room for 4..6
    EXPECT_EQ(ReadAll(ring), (std::vector<float>{3, 4, 5, 6}));
}

TEST(AudioRing, WriteLongerThanCapacityKeepsItsNewestFrames) {
    AudioRing ring(2, 3);
    ring.Write(Count(100, 2));
    EXPECT_EQ(ring.Write(Count(1, 10)), 2u + 1u); // the old frame and the first two of the write
    // Ten samples are five stereo frames; the ring holds three, so the last three, samples 5 to
    // 10, remain.
    EXPECT_EQ(ReadAll(ring), (std::vector<float>{5, 6, 7, 8, 9, 10}));
}

TEST(AudioRing, KeepsOrderAcrossTheWrapAndIgnoresPartialFrames) {
    AudioRing ring(2, 4);
    std::vector<float> out(4);
    ring.Write(Count(1, 6));
    ASSERT_EQ(ring.Read(out), 2u);
    EXPECT_EQ(out, (std::vector<float>{1, 2, 3, 4}));
    // One frame, 5 and 6, is still queued, so three more fill the four places exactly and nothing
    // is dropped.
    EXPECT_EQ(ring.Write(Count(7, 7)), 0u); // three whole frames; the odd sample is not a frame
    EXPECT_EQ(ReadAll(ring), (std::vector<float>{5, 6, 7, 8, 9, 10, 11, 12}));
    std::vector<float> odd(3, -1);
    EXPECT_EQ(ring.Read(odd), 0u);
}

} // namespace
} // namespace orvane
