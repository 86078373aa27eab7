#pragma once

#include "platform/address/NetResult.h"

#include <string>
#include <string_view>
#include <vector>

namespace orvane {

// Which interfaces discovery sends its directed broadcasts from: all of them, none, or those
// named. The text form is "all", "none", or interface names separated by commas
// ("eth0,wlan0"; spaces around a name are allowed). A name is 1 to 15 characters, letters,
// digits and . _ - : @ (what Linux allows in an interface name, less '/' and spaces). Pure; any
// thread.
//
//   InterfaceSelection::Parse("wlan0")->Includes("eth0");   // false
class InterfaceSelection {
public:
    static InterfaceSelection All() { return InterfaceSelection(true, {}); }
    static InterfaceSelection None() { return InterfaceSelection(false, {}); }
    static NetResult<InterfaceSelection> Parse(std::string_view text);

    bool Includes(std::string_view name) const;
    bool IncludesAny() const { return _all || !_names.empty(); }
    // The text form.
    std::string ToString() const;

    bool operator==(const InterfaceSelection&) const = default;

private:
    InterfaceSelection(bool all, std::vector<std::string> names) : _all(all), _names(std::move(names)) {}

    bool _all;
    std::vector<std::string> _names;
};

} // namespace orvane
