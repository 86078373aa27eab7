#pragma once

#include <optional>
#include <string>

// Base of the scenario record classes shared with the controller. Records are plain objects held
// by std::shared_ptr (reference semantics); the base only lets the codec take any record and
// refuse the ones that are not serialisable.
namespace orvane {

// A text field that may be absent (the controller's strings are nullable).
using NullableString = std::optional<std::string>;

class Record {
public:
    virtual ~Record() = default;

protected:
    Record() = default;
    Record(const Record&) = default;
    Record& operator=(const Record&) = default;
};

} // namespace orvane
