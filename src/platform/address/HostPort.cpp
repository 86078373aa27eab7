/*
 * Reads text as a host with an optional port, and writes such a pair back as text. Parsing first
 * rejects characters that neither part may hold, then splits by one of two routes: brackets for
 * IPv6, a single ':' for the rest. The port is checked last, after both routes meet, so a bad host
 * is reported before a bad port. The helpers keep no state between calls.
 */
#include "platform/address/HostPort.h"

#include <algorithm>
#include <arpa/inet.h>
#include <fmt/format.h>
#include <netinet/in.h>

namespace orvane {

namespace {

constexpr std::size_t kMaxDnsNameLength = 253;
constexpr std::size_t kMaxDnsLabelLength = 63;

// The failure converts to a NetResult of whichever value type the caller returns, so port and host
// checks share it.
NetFailure<std::string> Refused(std::string why) {
    return NetFailure<std::string>{std::move(why)};
}

// Compares ASCII ranges, so neither the locale nor a negative char affects the answer.
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsLetterOrDigit(char c) {
    return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The empty test is needed because all_of is true for an empty range.
bool AllDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), IsDigit);
}

// inet_pton reads a C string; the callers have refused control characters (a NUL among them).
bool IsNumericAddress(int family, std::string_view text) {
    // Only a buffer for inet_pton: in6_addr is large enough for an IPv4 result too, and the parsed
    // bytes are dropped.
    in6_addr address{};
    return inet_pton(family, std::string(text).c_str(), &address) == 1;
}

bool IsDnsLabel(std::string_view label) {
    return !label.empty() && label.size() <= kMaxDnsLabelLength && label.front() != '-' &&
           label.back() != '-' &&
           std::all_of(label.begin(), label.end(), [](char c) { return IsLetterOrDigit(c) || c == '-'; });
}

bool IsDnsName(std::string_view host) {
    if (host.empty() || host.size() > kMaxDnsNameLength)
        return false;
    for (std::size_t start = 0;;) {
        const std::size_t dot = host.find('.', start);
        // At the last label `dot` is npos, and the oversized count is clamped to the end of the
        // text. A trailing dot, as in "lan.", leaves an empty label and is refused.
        if (!IsDnsLabel(host.substr(start, dot - start)))
            return false;
        if (dot == std::string_view::npos)
            return true;
        start = dot + 1;
    }
}

NetResult<std::uint16_t> ParsePort(std::string_view text) {
    if (!AllDigits(text))
        return Refused(fmt::format("the port '{}' is not a number", text));
    unsigned long port = 0;
    // Six digits at most are read, so `port` cannot overflow; the size test below refuses the
    // longer texts. "00080" gives 80, but "000080" is refused for its length.
    for (char c : text.substr(0, 6))
        port = port * 10 + static_cast<unsigned long>(c - '0');
    if (text.size() > 5 || port < 1 || port > 65535)
        return Refused(fmt::format("the port {} is out of range 1..65535", text));
    return static_cast<std::uint16_t>(port);
}

// The host part, brackets removed, with its kind.
NetResult<HostPort> ParseHost(std::string_view host) {
    if (host.empty())
        return Refused("no host before the port");
    const std::size_t lastDot = host.rfind('.');
    const std::string_view lastLabel = lastDot == std::string_view::npos ? host : host.substr(lastDot + 1);
    if (AllDigits(lastLabel)) {
        if (!IsNumericAddress(AF_INET, host))
            return Refused(
                fmt::format("'{}' is not an IPv4 address (four numbers 0..255, as 192.168.1.20)", host));
        return HostPort{std::string(host), std::nullopt, HostPort::Kind::Ipv4};
    }
    if (!IsDnsName(host))
        return Refused(
            fmt::format("'{}' is not a host name (letters, digits, '-' and '.') nor an address", host));
    return HostPort{std::string(host), std::nullopt, HostPort::Kind::Name};
}

// What makes `text` more than a host and a port, if anything.
std::optional<std::string> Extra(std::string_view text) {
    if (text.empty())
        return "it is empty";
    if (std::any_of(text.begin(), text.end(), [](char c) {
            // Without the cast, bytes from 0x80 up would be negative where char is signed and
            // count as control characters; they are left to the host and port checks.
            const auto byte = static_cast<unsigned char>(c);
            return byte <= ' ' || byte == 0x7F;
        }))
        return "it contains a space or a control character";
    if (text.find("://") != std::string_view::npos)
        return "it has a scheme (as http://); give only HOST or HOST:PORT";
    if (text.find('@') != std::string_view::npos)
        return "it has user information (before an '@'); give only HOST or HOST:PORT";
    if (text.find_first_of("/?#\\") != std::string_view::npos)
        return "it has a path, query or fragment; give only HOST or HOST:PORT";
    return std::nullopt;
}

} // namespace

NetResult<HostPort> HostPort::Parse(std::string_view text) {
    if (std::optional<std::string> extra = Extra(text))
        return Refused(std::move(*extra));
    HostPort address;
    std::optional<std::string_view> portText;
    if (text.starts_with('[')) {
        const std::size_t close = text.find(']');
        if (close == std::string_view::npos)
            return Refused("an IPv6 address's '[' has no ']'");
        // In "[fe80::1]:7777" `close` is 8, so seven characters, "fe80::1", are taken and ":7777"
        // remains.
        const std::string_view inside = text.substr(1, close - 1);
        if (!IsNumericAddress(AF_INET6, inside))
            return Refused(fmt::format("'{}' is not an IPv6 address", inside));
        address = {std::string(inside), std::nullopt, Kind::Ipv6};
        const std::string_view rest = text.substr(close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':')
                return Refused("only a ':' and a port may follow an IPv6 address's ']'");
            portText = rest.substr(1);
        }
    } else {
        const std::size_t colon = text.find(':');
        if (colon != std::string_view::npos && text.find(':', colon + 1) != std::string_view::npos)
            return Refused("more than one ':' (an IPv6 address is written in brackets, as [fe80::1]:7777)");
        // Without a colon the count is npos and the whole text is the host; ":7777" passes an
        // empty host, which ParseHost refuses.
        NetResult<HostPort> host = ParseHost(text.substr(0, colon));
        if (!host)
            return host;
        address = std::move(host.Value());
        if (colon != std::string_view::npos)
            portText = text.substr(colon + 1);
    }
    // Set whenever a ':' was written, even with nothing after it, so "lan:" fails as a bad port
    // instead of passing as an address without one.
    if (portText) {
        NetResult<std::uint16_t> port = ParsePort(*portText);
        if (!port)
            return Refused(port.Error());
        address.port = *port;
    }
    return address;
}

std::string HostPort::ToString() const {
    // The brackets keep the port's ':' apart from those in the address, so the text of a parsed
    // address parses back to an equal one.
    const std::string shownHost = kind == Kind::Ipv6 ? "[" + host + "]" : host;
    return port ? fmt::format("{}:{}", shownHost, *port) : shownHost;
}

} // namespace orvane
