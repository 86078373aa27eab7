/*
 * Fills six fixed records and manages a separate list in which a removal closes the gap in the
 * numbering.
 */
#include "liveview/MochHololensData.h"

#include "platform/device/AppInfo.h"

#include <algorithm>

namespace orvane {

namespace {

std::string TestVideo(const char* file) {
    return (AppInfo::AssetFolder() / "TestVideos" / file).string();
}

} // namespace

MochHololensData::MochHololensData()
    : hololens1("Hololens 1", TestVideo("testvid1.flv"), 0), hololens2("Hololens 2", "", 1),
      hololens3("Hololens 3", TestVideo("testvid2.flv"), 2),
      hololens4("Hololens 4", TestVideo("testvid3.flv"), 3),
      hololens5("Hololens 5", TestVideo("testvid4.flv"), 4),
      hololens6("Hololens 6", TestVideo("testvid5.flv"), 5) {}

void MochHololensData::RemoveAHololens(const HololensMetaData& hololensMetaData) {
    // Compares addresses, so a copy with equal fields, or the member hololens1 itself, is not
    // found.
    const auto found = std::find_if(_data.begin(), _data.end(), [&](const HololensMetaData& record) {
        return &record == &hololensMetaData;
    });
    if (found == _data.end())
        return;
    _data.erase(found);
    // Removing the second of 0, 1, 2 leaves 0, 2, renumbered to 0, 1. The parameter referred into
    // the vector, so it must not be read after the erase.
    for (size_t i = 0; i < _data.size(); ++i)
        _data[i].deviceIndex = static_cast<int32_t>(i);
}

} // namespace orvane
