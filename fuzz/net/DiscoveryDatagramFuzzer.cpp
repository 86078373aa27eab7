// Parses a datagram as a request and as a reply, with the handshake its first eight bytes carry so
// that the fuzzer gets past the handshake check; an accepted reply must survive encoding and parsing,
// and its address read with a source address must be one the client accepts.
#include "platform/address/NetworkUri.h"
#include "platform/net/DiscoveryDatagram.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> datagram(data, size);
    std::int64_t handshake = 0;
    if (size >= sizeof handshake)
        std::memcpy(&handshake, data, sizeof handshake); // the fuzzers run on little-endian hosts
    (void)orvane::DiscoveryDatagram::ParseRequest(datagram, handshake);
    orvane::NetResult<orvane::DiscoveryReply> reply =
        orvane::DiscoveryDatagram::ParseReply(datagram, handshake);
    if (reply) {
        const std::vector<std::uint8_t> bytes = orvane::DiscoveryDatagram::EncodeReply(*reply);
        orvane::NetResult<orvane::DiscoveryReply> again =
            orvane::DiscoveryDatagram::ParseReply(bytes, handshake);
        if (!again || again->serverId != reply->serverId || again->uri != reply->uri)
            std::abort();
        // Whatever a reply advertises, the client is started toward an address it accepts.
        const orvane::NetResult<orvane::NetworkUri> uri =
            orvane::NetworkUri::ParseAdvertised(reply->uri, "127.0.0.1");
        if (uri && !orvane::NetworkUri::Parse(uri->ToString()))
            std::abort();
    }
    return 0;
}
