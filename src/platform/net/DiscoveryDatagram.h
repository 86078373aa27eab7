#pragma once

#include "platform/address/NetResult.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace orvane {

// A client asking who serves on this network.
struct DiscoveryRequest {
    std::int64_t handshake = 0;
};

// A server's answer: where to connect and which server this is.
struct DiscoveryReply {
    std::int64_t handshake = 0;
    // The server's link address as it advertises it. The receiver reads it together with the
    // reply's source address (NetworkUri::ParseAdvertised), so it is not judged here.
    std::string uri;
    std::int64_t serverId = 0;
};

// The LAN discovery datagrams (docs/protocol.md, "Discovery"): a request is the 8-byte handshake
// number; a reply is the handshake, the server's link address as a string, and the server id.
//
// The parsers accept one exact datagram carrying the expected handshake: a short or long datagram,
// another handshake, or an absent or over-long address is refused with the reason. They never
// throw.
//
// Stateless; any thread.
class DiscoveryDatagram {
public:
    static std::vector<std::uint8_t> EncodeRequest(const DiscoveryRequest& request);
    static std::vector<std::uint8_t> EncodeReply(const DiscoveryReply& reply);
    static NetResult<DiscoveryRequest> ParseRequest(std::span<const std::uint8_t> datagram,
                                                    std::int64_t expectedHandshake);
    static NetResult<DiscoveryReply> ParseReply(std::span<const std::uint8_t> datagram,
                                                std::int64_t expectedHandshake);
};

} // namespace orvane
