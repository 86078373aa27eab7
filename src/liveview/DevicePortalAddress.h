#pragma once

#include "liveview/DevicePortalCredentials.h"

#include <optional>
#include <string>
#include <string_view>

namespace orvane {

// Which of the device portal's live mixed-reality-capture streams to ask for.
enum class DevicePortalStream { Medium, Low };

// Builds the address of a headset's live stream on its device portal:
//
//   http://<user>:<password>@<host>/api/holographic/stream/live_med.mp4?holo=true&pv=true&mic=true&loopback=true
//
// The host comes from the network, and the address carries the portal's credentials, so the host
// is accepted only when it is a host with an optional port (a dotted IPv4 address, a bracketed
// IPv6 address, or a DNS name; the port 1..65535): nothing in it can move the credentials to
// another host or turn the rest into a path or query. The user name and password are
// percent-encoded as user information requires; letters, digits and - . _ ~ ! $ & ' ( ) * + , ; =
// stay as they are, so ordinary values appear byte for byte. An unset user name or password is
// the empty text (`http://:@<host>/...`), so a portal with authentication switched off plays; one
// that asks for a login refuses it with HTTP 401, which the player reports.
//
// A host of another form builds nothing and writes one error line that names the reason but
// neither the address nor the credentials. The password, raw and encoded, is registered with the
// log's redaction. Pure apart from those two; any thread.
//
//   auto url = DevicePortalAddress::LiveStream(credentials, "192.168.1.20", DevicePortalStream::Medium);
//   if (!url) return;  // refused, already logged
class DevicePortalAddress {
public:
    static constexpr std::string_view kBatteryPath = "/api/power/battery";

    static std::optional<std::string> LiveStream(const DevicePortalCredentials& credentials,
                                                 std::string_view host, DevicePortalStream stream);

    // The value of an Authorization header with the same login as the stream addresses carry
    // ("Basic " + base64 of "user:password", unset ones empty). The password and, when there is
    // one, the header's value are registered with the log's redaction, as LiveStream does.
    static std::string BasicAuthorization(const DevicePortalCredentials& credentials);

    // True for "host" or "host:port" with host a dotted IPv4 address, a bracketed IPv6 address or
    // a DNS name (HostPort::Parse).
    static bool IsHostWithOptionalPort(std::string_view host);
    // `text` with every byte outside the user-information characters (less ':') percent-encoded.
    static std::string EncodeUserInfo(std::string_view text);
};

} // namespace orvane
