#pragma once

#include "liveview/HololensMetaData.h"

#include <vector>

namespace orvane {

// Six built-in mock headsets for trying the list without a controller; all but the second point
// at a test video in the asset folder. The records are not placed in `data`, which starts empty.
class MochHololensData {
public:
    MochHololensData();

    HololensMetaData hololens1;
    HololensMetaData hololens2;
    HololensMetaData hololens3;
    HololensMetaData hololens4;
    HololensMetaData hololens5;
    HololensMetaData hololens6;

    std::vector<HololensMetaData>& data() { return _data; }
    const std::vector<HololensMetaData>& data() const { return _data; }

    // Removes `hololensMetaData`, an entry of `data` (the same record, not an equal one), and
    // renumbers the rest from 0. A record that is not an entry of `data` changes nothing.
    void RemoveAHololens(const HololensMetaData& hololensMetaData);

private:
    std::vector<HololensMetaData> _data;
};

} // namespace orvane
