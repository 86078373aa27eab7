#pragma once

#include "platform/address/NetResult.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace orvane {

// A link address: `enet://host:port`. The scheme names the transport (only "enet" exists); the
// host is a dotted IPv4 address or a DNS name; the port is 1 to 65535. Nothing else is accepted:
// no user part, path, query or fragment, so an address learnt from the network can name a host
// and a port and nothing more.
//
//   NetResult<NetworkUri> uri = NetworkUri::Parse("enet://10.0.0.5:7777");
//   uri->WithHost("192.168.1.20").ToString();   // "enet://192.168.1.20:7777"
class NetworkUri {
public:
    static constexpr std::string_view kEnetScheme = "enet";

    static NetResult<NetworkUri> Parse(std::string_view text);
    // A server's advertised address (a discovery reply's) with its host replaced by `host`, the
    // address the advertisement came from (a dotted IPv4 address). Only the scheme and the port
    // are checked, as in Parse: the advertised host is never used, so it may be any text, even
    // empty (a computer's name such as "ORVANE_PC", a bracketed IPv6 address). A path, query or
    // fragment after the port ("enet://ORVANE_PC:7777/") is dropped.
    //
    //   NetworkUri::ParseAdvertised("enet://ORVANE_PC:7777/", "10.0.0.5");   // enet://10.0.0.5:7777
    static NetResult<NetworkUri> ParseAdvertised(std::string_view text, std::string host);

    // A controller's address as an operator gives it: HOST or HOST:PORT (HostPort), the port
    // `defaultPort` when none is written. An IPv6 address is refused: the transport reaches IPv4
    // addresses and names only. The reason of a refusal is HostPort's, or that one.
    //
    //   NetworkUri::FromHostPort("10.0.0.5", 7777);   // enet://10.0.0.5:7777
    static NetResult<NetworkUri> FromHostPort(std::string_view text, std::uint16_t defaultPort);

    const std::string& Host() const { return _host; }
    std::uint16_t Port() const { return _port; }
    // The same address with another host, for a reply whose source is the true host.
    NetworkUri WithHost(std::string host) const;
    std::string ToString() const;

    bool operator==(const NetworkUri&) const = default;

private:
    NetworkUri(std::string host, std::uint16_t port) : _host(std::move(host)), _port(port) {}

    std::string _host;
    std::uint16_t _port;
};

} // namespace orvane
