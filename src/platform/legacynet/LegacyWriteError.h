#pragma once

#include <stdexcept>
#include <string>

namespace orvane {

// A value the legacy wire form cannot carry: a string of 32768 UTF-8 bytes or more ("Serialize
// (string) too long: N", N its length in characters), a string array of more than 65535 elements,
// a message longer than its 16-bit length allows. Thrown before anything of the value is written.
class LegacyWriteError : public std::length_error {
public:
    using std::length_error::length_error;
};

} // namespace orvane
