/*
 * Makes enet link addresses from text by three routes. A full address has its scheme removed, its
 * authority split at the last ':' and its host checked; an advertised one takes the same path, but
 * its host is replaced by the caller's. An operator's HOST or HOST:PORT is read by HostPort
 * instead, with a default port filled in. A failing step's reason is passed up unchanged, and a
 * finished address owns its host string.
 */
#include "platform/address/NetworkUri.h"

#include "platform/address/HostPort.h"

#include <algorithm>
#include <charconv>
#include <fmt/format.h>

namespace orvane {

namespace {

constexpr std::size_t kMaxHostLength = 253; // longest DNS name

// `enet://HOST:PORT` split at the last ':', the host not judged yet.
struct HostAndPort {
    // Points into the text being parsed, so it must be copied before that text goes away.
    std::string_view host;
    std::uint16_t port = 0;
};

NetFailure<std::string> Bad(std::string_view text, std::string_view why) {
    return NetFailure<std::string>{fmt::format("bad link address '{}': {}", text, why)};
}

bool IsHostCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

bool IsHost(std::string_view host) {
    return !host.empty() && host.size() <= kMaxHostLength &&
           std::all_of(host.begin(), host.end(), IsHostCharacter) && host.front() != '-' &&
           host.front() != '.';
}

bool SchemeIsEnet(std::string_view scheme) {
    // Setting bit 0x20 lowers an ASCII letter, so "ENET" matches; this relies on kEnetScheme being
    // lower case. With both ends given, std::equal also compares lengths, so "ene" does not match.
    return std::equal(scheme.begin(), scheme.end(), NetworkUri::kEnetScheme.begin(),
                      NetworkUri::kEnetScheme.end(), [](char a, char b) { return (a | 0x20) == b; });
}

// What follows the enet scheme's "://" in `text`.
NetResult<std::string_view> AfterEnetScheme(std::string_view text) {
    const std::size_t schemeEnd = text.find("://");
    if (schemeEnd == std::string_view::npos)
        return Bad(text, "no scheme");
    if (!SchemeIsEnet(text.substr(0, schemeEnd)))
        return Bad(text, "unknown scheme");
    return text.substr(schemeEnd + 3);
}

// `authority` (part of `text`, which errors name) as host and port 1..65535 in plain decimal.
NetResult<HostAndPort> SplitPort(std::string_view text, std::string_view authority) {
    // Searching from the end keeps the colons of "[fe80::1]:7777" in the host. It also means that
    // a path has to be cut off beforehand: in "PC:7777/a:1" the last ':' is the path's.
    const std::size_t colon = authority.rfind(':');
    if (colon == std::string_view::npos)
        return Bad(text, "no port");
    const std::string_view portText = authority.substr(colon + 1);
    unsigned port = 0;
    const auto [end, error] = std::from_chars(portText.data(), portText.data() + portText.size(), port);
    // from_chars stops at the first character that is no digit, so the end test is what refuses
    // "7777/". Empty, signed and overflowing texts come back as errors.
    if (error != std::errc() || end != portText.data() + portText.size() || port == 0 || port > 65535)
        return Bad(text, "bad port");
    return HostAndPort{authority.substr(0, colon), static_cast<std::uint16_t>(port)};
}

} // namespace

NetResult<NetworkUri> NetworkUri::Parse(std::string_view text) {
    const NetResult<std::string_view> authority = AfterEnetScheme(text);
    if (!authority)
        return NetFailure<std::string>{authority.Error()};
    const NetResult<HostAndPort> parts = SplitPort(text, *authority);
    if (!parts)
        return NetFailure<std::string>{parts.Error()};
    if (!IsHost(parts->host))
        return Bad(text, "bad host");
    return NetworkUri(std::string(parts->host), parts->port);
}

NetResult<NetworkUri> NetworkUri::ParseAdvertised(std::string_view text, std::string host) {
    const NetResult<std::string_view> rest = AfterEnetScheme(text);
    if (!rest)
        return NetFailure<std::string>{rest.Error()};
    // The authority ends where a path, a query or a fragment starts; none of them means anything to
    // the link.
    const NetResult<HostAndPort> parts = SplitPort(text, rest->substr(0, rest->find_first_of("/?#")));
    if (!parts)
        return NetFailure<std::string>{parts.Error()};
    // The split host is dropped unjudged, and `host` goes in without a check of its own.
    return NetworkUri(std::move(host), parts->port);
}

NetResult<NetworkUri> NetworkUri::FromHostPort(std::string_view text, std::uint16_t defaultPort) {
    NetResult<HostPort> address = HostPort::Parse(text);
    if (!address)
        return NetFailure<std::string>{address.Error()};
    if (address->kind == HostPort::Kind::Ipv6)
        return NetFailure<std::string>{
            "it is an IPv6 address; the link reaches IPv4 addresses and host names only"};
    // `defaultPort` is used as given; the 1..65535 check covers only a port written in the text.
    return NetworkUri(std::move(address->host), address->port.value_or(defaultPort));
}

NetworkUri NetworkUri::WithHost(std::string host) const {
    return NetworkUri(std::move(host), _port);
}

std::string NetworkUri::ToString() const {
    // Writes the scheme in lower case and the port without leading zeros, however they were
    // parsed.
    return fmt::format("{}://{}:{}", kEnetScheme, _host, _port);
}

} // namespace orvane
