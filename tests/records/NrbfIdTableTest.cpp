#include "records/NrbfIdTable.h"

#include "records/PayloadError.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

using Kind = NrbfIdTable::Kind;

TEST(NrbfIdTableTest, EveryKindComesBackAsAdded) {
    // A 1,000-byte payload holds at most 166 records with ids: ids 1 .. 166 go to the flat table
    // (grown past its first size), others to the map.
    NrbfIdTable ids(1000, std::pmr::new_delete_resource());
    const struct {
        std::int32_t id;
        NrbfIdTable::Entry entry;
    } cases[] = {
        {1, {.data = 0, .kind = Kind::Library}},
        {2, {.data = 0x7FFFFFFF, .kind = Kind::String}}, // the last byte of a 2 GiB payload
        {3, {.data = 0, .kind = Kind::String}},
        {4, {.data = (1u << 29) - 2, .kind = Kind::Instance}}, // the largest index
        {5, {.data = 7, .kind = Kind::RecordArray}},
        {6, {.data = 0, .kind = Kind::PrimitiveArray}},
        {150, {.data = 12, .kind = Kind::Instance}},
        {999, {.data = 14, .kind = Kind::Instance}},
        {1001, {.data = 13, .kind = Kind::Instance}},
        {-4, {.data = 0x40000000, .kind = Kind::String}},
    };
    for (const auto& c : cases)
        ids.Add(c.id, c.entry, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(ids.Find(c.id).kind, c.entry.kind);
        EXPECT_EQ(ids.Find(c.id).data, c.entry.data);
    }
    for (const std::int32_t absent : {7, 166, 167, 998, 1000, 5000, -1})
        EXPECT_EQ(ids.Find(absent).kind, Kind::Absent) << absent;
}

TEST(NrbfIdTableTest, IdZeroAndIdsDefinedTwiceFailAtTheirOffset) {
    NrbfIdTable ids(100, std::pmr::new_delete_resource());
    ids.Add(5, {.data = 0, .kind = Kind::PrimitiveArray}, 10);
    ids.Add(-5, {.data = 1, .kind = Kind::Instance}, 20);
    // Zero is not a valid id, 5 repeats in the flat table and -5 in the map. The error carries the
    // refused call's offset, 30, not the 10 or 20 of the first definition.
    for (const std::int32_t id : {0, 5, -5}) {
        try {
            ids.Add(id, {.data = 0, .kind = Kind::String}, 30);
            ADD_FAILURE() << id << " was added";
        } catch (const PayloadError& error) {
            EXPECT_EQ(error.Offset(), 30u) << error.what();
        }
    }
    EXPECT_EQ(ids.Find(5).kind, Kind::PrimitiveArray);
}

} // namespace
} // namespace orvane
