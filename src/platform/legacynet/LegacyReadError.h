#pragma once

#include <stdexcept>
#include <string>

namespace orvane {

// A legacy message or argument that cannot be read: it ends early, a string count is 32768 or
// more ("ReadString() too long: N"), a packed value has a lead byte no form uses, or the framing
// does not add up. Outside input: the receiver logs it and drops the packet.
class LegacyReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace orvane
