#include "liveview/DevicePortalAddress.h"

#include "platform/device/Log.h"
#include "platform/net/Base64.h"

#include <algorithm>
#include <arpa/inet.h>
#include <netinet/in.h>

namespace orvane {

namespace {

constexpr std::string_view kMediumStream = "/api/holographic/stream/live_med.mp4";
constexpr std::string_view kLowStream = "/api/holographic/stream/live_low.mp4";
constexpr std::string_view kStreamQuery = "?holo=true&pv=true&mic=true&loopback=true";
constexpr size_t kMaxDnsNameLength = 253;
constexpr size_t kMaxDnsLabelLength = 63;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsLetterOrDigit(char c) {
    return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool AllDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), IsDigit);
}

bool IsPort(std::string_view text) {
    if (!AllDigits(text) || text.size() > 5)
        return false;
    int port = 0;
    for (char c : text)
        port = port * 10 + (c - '0');
    return port >= 1 && port <= 65535;
}

// inet_pton reads a C string, so a NUL inside would hide whatever follows it.
bool IsNumericAddress(int family, std::string_view text) {
    in6_addr address{};
    return text.find('\0') == std::string_view::npos &&
           inet_pton(family, std::string(text).c_str(), &address) == 1;
}

bool IsDnsLabel(std::string_view label) {
    return !label.empty() && label.size() <= kMaxDnsLabelLength && label.front() != '-' &&
           label.back() != '-' &&
           std::all_of(label.begin(), label.end(), [](char c) { return IsLetterOrDigit(c) || c == '-'; });
}

// A name whose last label is all digits is read as an IPv4 address by URL parsers, so it must be one.
bool IsDnsNameOrIpv4(std::string_view host) {
    if (host.empty() || host.size() > kMaxDnsNameLength)
        return false;
    const size_t lastDot = host.rfind('.');
    const std::string_view lastLabel = lastDot == std::string_view::npos ? host : host.substr(lastDot + 1);
    if (AllDigits(lastLabel))
        return IsNumericAddress(AF_INET, host);
    for (size_t start = 0;;) {
        const size_t dot = host.find('.', start);
        if (!IsDnsLabel(host.substr(start, dot - start)))
            return false;
        if (dot == std::string_view::npos)
            return true;
        start = dot + 1;
    }
}

// An unset setting is the empty login, which a portal with authentication switched off takes.
std::string Password(const DevicePortalCredentials& credentials) {
    std::string password = credentials.password.value_or("");
    log::AddSecret(password);
    return password;
}

bool IsUserInfoCharacter(char c) {
    static constexpr std::string_view kKept = "-._~!$&'()*+,;=";
    return IsLetterOrDigit(c) || kKept.find(c) != std::string_view::npos;
}

} // namespace

bool DevicePortalAddress::IsHostWithOptionalPort(std::string_view host) {
    if (host.starts_with('[')) {
        const size_t close = host.find(']');
        if (close == std::string_view::npos || !IsNumericAddress(AF_INET6, host.substr(1, close - 1)))
            return false;
        const std::string_view rest = host.substr(close + 1);
        return rest.empty() || (rest.front() == ':' && IsPort(rest.substr(1)));
    }
    const size_t colon = host.find(':');
    if (colon == std::string_view::npos)
        return IsDnsNameOrIpv4(host);
    return IsDnsNameOrIpv4(host.substr(0, colon)) && IsPort(host.substr(colon + 1));
}

std::string DevicePortalAddress::EncodeUserInfo(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(text.size());
    for (char c : text) {
        if (IsUserInfoCharacter(c)) {
            encoded += c;
            continue;
        }
        const auto byte = static_cast<unsigned char>(c);
        encoded += '%';
        encoded += kHex[byte >> 4];
        encoded += kHex[byte & 0x0F];
    }
    return encoded;
}

std::string DevicePortalAddress::BasicAuthorization(const DevicePortalCredentials& credentials) {
    const std::string password = Password(credentials);
    std::string token = Base64(credentials.user.value_or("") + ":" + password);
    if (!password.empty()) // without a password the header hides nothing
        log::AddSecret(token);
    return "Basic " + token;
}

std::optional<std::string> DevicePortalAddress::LiveStream(const DevicePortalCredentials& credentials,
                                                           std::string_view host, DevicePortalStream stream) {
    if (!IsHostWithOptionalPort(host)) {
        log::Error("No headset stream address: the headset's address is not a host with an optional port");
        return std::nullopt;
    }
    const std::string password = EncodeUserInfo(Password(credentials));
    log::AddSecret(password);
    std::string address = "http://";
    address += EncodeUserInfo(credentials.user.value_or(""));
    address += ':';
    address += password;
    address += '@';
    address += host;
    address += stream == DevicePortalStream::Medium ? kMediumStream : kLowStream;
    address += kStreamQuery;
    return address;
}

} // namespace orvane
