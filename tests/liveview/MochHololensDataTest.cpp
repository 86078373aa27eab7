/*
 * Checks the six mock headset records and the separate list beside them, whose entries are removed
 * by identity and then renumbered.
 */
#include "liveview/MochHololensData.h"

#include "platform/device/AppInfo.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

TEST(MochHololensDataTest, HoldsSixMockHeadsetsOutsideItsEmptyList) {
    const MochHololensData mock;
    const auto video = [](const char* file) {
        return (AppInfo::AssetFolder() / "TestVideos" / file).string();
    };
    const HololensMetaData* records[] = {&mock.hololens1, &mock.hololens2, &mock.hololens3,
                                         &mock.hololens4, &mock.hololens5, &mock.hololens6};
    // The second record has no video, so the file numbers lag behind from there on: record 3 has
    // testvid2 and record 6 has testvid5.
    const std::string addresses[] = {video("testvid1.flv"), "",
                                     video("testvid2.flv"), video("testvid3.flv"),
                                     video("testvid4.flv"), video("testvid5.flv")};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(records[i]->deviceName, "Hololens " + std::to_string(i + 1));
        EXPECT_EQ(records[i]->deviceIp, addresses[i]);
        EXPECT_EQ(records[i]->deviceIndex, i);
        EXPECT_FALSE(records[i]->path);
    }
    // The six records are members of their own; the list stays empty until a caller fills it.
    EXPECT_TRUE(mock.data().empty());
}

TEST(MochHololensDataTest, RemovingARecordRenumbersTheRest) {
    MochHololensData mock;
    mock.data() = {mock.hololens1, mock.hololens2, mock.hololens3};
    // The argument must be a reference to the entry inside the list. Removing the middle one moves
    // Hololens 3 from index 2 to 1.
    mock.RemoveAHololens(mock.data()[1]);
    ASSERT_EQ(mock.data().size(), 2u);
    EXPECT_EQ(mock.data()[0].deviceName, "Hololens 1");
    EXPECT_EQ(mock.data()[1].deviceName, "Hololens 3");
    EXPECT_EQ(mock.data()[0].deviceIndex, 0);
    EXPECT_EQ(mock.data()[1].deviceIndex, 1);

    mock.RemoveAHololens(mock.hololens1); // equal to an entry, but not one of them
    EXPECT_EQ(mock.data().size(), 2u);
}

} // namespace
} // namespace orvane
