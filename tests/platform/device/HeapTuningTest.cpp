#include "platform/device/HeapTuning.h"

#include <gtest/gtest.h>
#include <malloc.h>
#include <memory>
#include <vector>

namespace orvane {
namespace {

#if defined(__GLIBC__)
// Freed small blocks beyond the per-thread cache are merged at once, not parked in fast bins.
TEST(HeapTuningTest, FreedSmallBlocksAreNotParkedInFastBins) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizer's allocator stands in for glibc's";
#endif
    TuneHeapForSceneChurn();
    std::vector<std::unique_ptr<char[]>> blocks;
    for (int i = 0; i < 2000; ++i)
        blocks.push_back(std::make_unique<char[]>(static_cast<size_t>(16 + i % 6 * 16)));
    blocks.clear();
    EXPECT_EQ(mallinfo2().fsmblks, 0u);
}
#endif

} // namespace
} // namespace orvane
