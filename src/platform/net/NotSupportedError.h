#pragma once

#include <stdexcept>
#include <string>

namespace orvane {

// The platform cannot do what was asked, such as sending broadcast datagrams for LAN discovery.
class NotSupportedError : public std::runtime_error {
public:
    explicit NotSupportedError(const std::string& what) : std::runtime_error(what) {}
};

} // namespace orvane
