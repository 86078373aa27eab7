/*
 * Turns an ADDRESS:PORT argument into a dotted IPv4 host and a port number, and tells whether such
 * a host belongs to the loopback range.
 */
#include "ListenAddress.h"

#include <arpa/inet.h>
#include <charconv>

namespace orvane {

std::optional<ListenAddress> ListenAddress::Parse(std::string_view text, std::string& error) {
    size_t colon = text.rfind(':');
    if (colon == std::string_view::npos) {
        error = "expected ADDRESS:PORT, got \"" + std::string(text) + "\"";
        return std::nullopt;
    }
    ListenAddress address;
    address.host = std::string(text.substr(0, colon));
    in_addr parsed{};
    if (inet_pton(AF_INET, address.host.c_str(), &parsed) != 1) {
        error = "\"" + address.host + "\" is not an IPv4 address";
        return std::nullopt;
    }
    std::string_view port = text.substr(colon + 1);
    auto [end, problem] = std::from_chars(port.data(), port.data() + port.size(), address.port);
    // The whole text must be consumed: "80x" parses as 80 but stops at the x and is refused. A
    // minus sign parses too, so the lower bound is checked.
    if (port.empty() || problem != std::errc() || end != port.data() + port.size() || address.port < 0 ||
        address.port > 65535) {
        error = "\"" + std::string(port) + "\" is not a port (0-65535)";
        return std::nullopt;
    }
    return address;
}

bool ListenAddress::IsLoopback() const {
    in_addr parsed{};
    return inet_pton(AF_INET, host.c_str(), &parsed) == 1 && (ntohl(parsed.s_addr) >> 24) == 127;
}

} // namespace orvane
