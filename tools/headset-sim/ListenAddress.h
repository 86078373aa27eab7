#pragma once

#include <optional>
#include <string>
#include <string_view>

// One "--listen" value: an IPv4 address and a port ("127.0.0.1:8443"; port 0 picks a free one).
namespace orvane {

struct ListenAddress {
    std::string host;
    int port = 0;

    // Nothing (the reason in `error`) for anything but "a.b.c.d:port".
    static std::optional<ListenAddress> Parse(std::string_view text, std::string& error);
    // 127.0.0.0/8.
    bool IsLoopback() const;
};

} // namespace orvane
