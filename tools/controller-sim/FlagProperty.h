#pragma once

#include "link/NetworkController.h"

#include <span>
#include <string_view>

// The synchronised flags of NetworkController by field name, each with its property setter, so
// that a scenario can name a flag and the change goes out as a change set.
//
//   if (const FlagProperty* flag = FlagProperty::Find("isRemoteActive"))
//       (controller.*flag->set)(true);
namespace orvane {

struct FlagProperty {
    std::string_view name;
    void (NetworkController::*set)(bool);

    // The nine flags, in field order.
    static std::span<const FlagProperty> All();
    // nullptr for a name that is not a flag.
    static const FlagProperty* Find(std::string_view name);
};

} // namespace orvane
