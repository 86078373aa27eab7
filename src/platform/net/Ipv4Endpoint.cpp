/*
 * Converts between dotted-decimal text and the host-order address, swapping bytes at each call
 * because the socket functions use network order.
 */
#include "platform/net/Ipv4Endpoint.h"

#include <arpa/inet.h>

namespace orvane {

std::optional<Ipv4Endpoint> Ipv4Endpoint::Parse(std::string_view dottedAddress, std::uint16_t port) {
    in_addr parsed{};
    // The copy supplies the terminating null that a string_view does not guarantee.
    if (inet_pton(AF_INET, std::string(dottedAddress).c_str(), &parsed) != 1)
        return std::nullopt;
    return Ipv4Endpoint{ntohl(parsed.s_addr), port};
}

std::string Ipv4Endpoint::AddressText() const {
    in_addr raw{htonl(address)};
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &raw, text, sizeof text);
    return text;
}

std::string Ipv4Endpoint::ToString() const {
    return AddressText() + ":" + std::to_string(port);
}

} // namespace orvane
