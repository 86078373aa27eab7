#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>

namespace orvane {

// A block that cannot be read as the wire form says: it ends early, a string is longer than the
// form allows, a count exceeds what remains, or a frame carries something unknown. `offset` is
// where in the block reading failed: the start of a refused length or count, or of the bytes that
// are missing.
class NetworkReadError : public std::runtime_error {
public:
    NetworkReadError(std::string what, std::size_t offset)
        : std::runtime_error(what + " at offset " + std::to_string(offset)), _what(std::move(what)),
          _offset(offset) {}

    const std::string& What() const { return _what; }
    std::size_t Offset() const { return _offset; }

private:
    std::string _what;
    std::size_t _offset;
};

} // namespace orvane
