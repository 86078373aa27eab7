#include "platform/net/NetworkUri.h"

#include <algorithm>
#include <charconv>
#include <fmt/format.h>

namespace orvane {

namespace {

constexpr std::size_t kMaxHostLength = 253; // longest DNS name

bool IsHostCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

bool SchemeIsEnet(std::string_view scheme) {
    // Setting bit 0x20 lowers a letter ('E' 0x45 becomes 'e' 0x65) on the left side only, so
    // kEnetScheme must be lower case. Passing both ends makes a differing length a mismatch.
    return std::equal(scheme.begin(), scheme.end(), NetworkUri::kEnetScheme.begin(),
                      NetworkUri::kEnetScheme.end(), [](char a, char b) { return (a | 0x20) == b; });
}

} // namespace

NetResult<NetworkUri> NetworkUri::Parse(std::string_view text) {
    const auto fail = [text](std::string_view why) {
        return NetFailure<std::string>{fmt::format("bad link address '{}': {}", text, why)};
    };
    const std::size_t schemeEnd = text.find("://");
    if (schemeEnd == std::string_view::npos)
        return fail("no scheme");
    if (!SchemeIsEnet(text.substr(0, schemeEnd)))
        return fail("unknown scheme");
    const std::string_view authority = text.substr(schemeEnd + 3);
    // The last colon splits off the port; an earlier one stays in the host and fails there, as in
    // "a:b:7777".
    const std::size_t colon = authority.rfind(':');
    if (colon == std::string_view::npos)
        return fail("no port");
    const std::string_view host = authority.substr(0, colon);
    const std::string_view portText = authority.substr(colon + 1);
    if (host.empty() || host.size() > kMaxHostLength ||
        !std::all_of(host.begin(), host.end(), IsHostCharacter) || host.front() == '-' || host.front() == '.')
        return fail("bad host");
    unsigned port = 0;
    const auto [end, error] = std::from_chars(portText.data(), portText.data() + portText.size(), port);
    // The end check refuses trailing text such as "7777/x"; an empty or overflowing number sets
    // error.
    if (error != std::errc() || end != portText.data() + portText.size() || port == 0 || port > 65535)
        return fail("bad port");
    return NetworkUri(std::string(host), static_cast<std::uint16_t>(port));
}

NetResult<NetworkUri> NetworkUri::ParseAdvertised(std::string_view text, std::string host) {
    NetResult<NetworkUri> advertised = Parse(text);
    if (!advertised)
        return advertised;
    return advertised->WithHost(std::move(host));
}

NetworkUri NetworkUri::WithHost(std::string host) const {
    return NetworkUri(std::move(host), _port);
}

std::string NetworkUri::ToString() const {
    return fmt::format("{}://{}:{}", kEnetScheme, _host, _port);
}

} // namespace orvane
