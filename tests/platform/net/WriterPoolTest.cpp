/*
 * Checks that a writer goes back to its pool when its handle leaves scope, emptied but with its
 * grown buffer kept, and that two handles held at once get different writers.
 */
#include "platform/net/WriterPool.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

TEST(WriterPoolTest, ReturnedWriterComesBackEmptyWithItsCapacity) {
    WriterPool pool;
    const NetworkWriter* first = nullptr;
    std::size_t grown = 0;
    {
        PooledWriter writer = pool.Borrow();
        writer->WriteString(std::string(1000, 'x'));
        first = &*writer;
        grown = writer->Capacity();
    }
    EXPECT_EQ(pool.Idle(), 1u);
    PooledWriter again = pool.Borrow();
    EXPECT_EQ(&*again, first);
    EXPECT_EQ(again->Size(), 0u);
    EXPECT_EQ(again->Capacity(), grown);
}

TEST(WriterPoolTest, NestedBorrowsGetDistinctWriters) {
    WriterPool pool;
    PooledWriter outer = pool.Borrow();
    PooledWriter inner = pool.Borrow();
    EXPECT_NE(&*outer, &*inner);
    // Moving a handle must not return the writer, so none is idle here.
    PooledWriter moved = std::move(inner);
    EXPECT_EQ(pool.Idle(), 0u);
}

} // namespace
} // namespace orvane
