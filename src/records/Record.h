#pragma once

#include "records/NullableString.h"

// Base of the scenario record classes shared with the controller. Records are plain objects held
// by std::shared_ptr (reference semantics); the base only lets the codec take any record and
// refuse the ones that are not serialisable.
namespace orvane {

class Record {
public:
    virtual ~Record() = default;

protected:
    Record() = default;
    Record(const Record&) = default;
    Record& operator=(const Record&) = default;
};

} // namespace orvane
