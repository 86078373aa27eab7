#pragma once

#include "platform/address/NetResult.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvane {

// A host with an optional port, as an operator types it or a peer sends it: "10.0.0.5",
// "controller.lan:7777", "[fe80::1]:7777". The host is a dotted IPv4 address, a bracketed IPv6
// address or a DNS name (letters, digits and hyphens in labels of up to 63, 253 in all; a name
// whose last label is all digits must be an IPv4 address, as URL parsers read it so); the port is
// 1..65535 in plain decimal. Nothing else is accepted: no scheme, user information, path, query,
// fragment, space or control character, so an address can name a host and a port and nothing
// more. Parse says why a text is refused, in words an operator can act on. Pure; any thread.
//
//   NetResult<HostPort> address = HostPort::Parse("10.0.0.5:7777");
//   address->host;   // "10.0.0.5"
//   address->port;   // 7777
struct HostPort {
    enum class Kind { Name, Ipv4, Ipv6 };

    // As written, without the brackets of an IPv6 address.
    std::string host;
    std::optional<std::uint16_t> port;
    Kind kind = Kind::Name;

    static NetResult<HostPort> Parse(std::string_view text);
    // "host" or "host:port", an IPv6 host in brackets.
    std::string ToString() const;

    bool operator==(const HostPort&) const = default;
};

} // namespace orvane
