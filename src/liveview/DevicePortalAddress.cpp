/*
 * Builds the two forms in which a headset's portal login is sent: inside a stream address and as a
 * Basic authorization value. Both take the password through one helper that registers it with the
 * log's redaction before any text is made from it. The stream address also depends on the host
 * check, since the host is inserted as given while the user name and password are percent-encoded.
 */
#include "liveview/DevicePortalAddress.h"

#include "platform/address/HostPort.h"
#include "platform/device/Log.h"
#include "platform/net/Base64.h"

#include <algorithm>

namespace orvane {

namespace {

constexpr std::string_view kMediumStream = "/api/holographic/stream/live_med.mp4";
constexpr std::string_view kLowStream = "/api/holographic/stream/live_low.mp4";
constexpr std::string_view kStreamQuery = "?holo=true&pv=true&mic=true&loopback=true";

bool IsLetterOrDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// An unset setting is the empty login, which a portal with authentication switched off takes.
std::string Password(const DevicePortalCredentials& credentials) {
    std::string password = credentials.password.value_or("");
    log::AddSecret(password);
    return password;
}

bool IsUserInfoCharacter(char c) {
    // The colon is left out because it separates the user name from the password; one inside
    // either becomes %3A.
    static constexpr std::string_view kKept = "-._~!$&'()*+,;=";
    return IsLetterOrDigit(c) || kKept.find(c) != std::string_view::npos;
}

} // namespace

bool DevicePortalAddress::IsHostWithOptionalPort(std::string_view host) {
    return HostPort::Parse(host).Ok();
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
        // A plain char may be signed, and a byte from 0x80 up would then give a negative table
        // index.
        const auto byte = static_cast<unsigned char>(c);
        encoded += '%';
        // High half first, then low: '@' is 0x40 and becomes %40.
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
    // Comes before the credentials are touched, so a refused host never has an address built for
    // it.
    if (!IsHostWithOptionalPort(host)) {
        log::Error("No headset stream address: the headset's address is not a host with an optional port");
        return std::nullopt;
    }
    const std::string password = EncodeUserInfo(Password(credentials));
    // Escaping can change the text, so the raw password registered earlier would not match it in a
    // log line.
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
