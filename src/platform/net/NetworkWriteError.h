#pragma once

#include <stdexcept>
#include <string>

namespace orvane {

// A value that the wire form cannot carry, such as a text of 32768 UTF-8 bytes or more. Thrown by
// NetworkWriter before anything is written, so the buffer holds only what was written before.
class NetworkWriteError : public std::length_error {
public:
    explicit NetworkWriteError(const std::string& what) : std::length_error(what) {}
};

} // namespace orvane
