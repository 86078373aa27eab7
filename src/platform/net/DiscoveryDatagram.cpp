/*
 * Converts discovery requests and replies to and from datagrams. Each parser must read fields in
 * the order its encoder writes them, since no field is tagged. Read errors and handshake
 * mismatches are both thrown as NetworkReadError inside a parser and turned into a NetFailure
 * there.
 */
#include "platform/net/DiscoveryDatagram.h"

#include "platform/net/NetworkReadError.h"
#include "platform/net/NetworkReader.h"
#include "platform/net/NetworkWriter.h"

#include <fmt/format.h>

namespace orvane {

namespace {

void CheckHandshake(std::int64_t handshake, std::int64_t expected) {
    if (handshake != expected)
        throw NetworkReadError(fmt::format("handshake {} is not {}", handshake, expected), 0);
}

} // namespace

std::vector<std::uint8_t> DiscoveryDatagram::EncodeRequest(const DiscoveryRequest& request) {
    NetworkWriter writer;
    writer.WriteLong(request.handshake);
    // Copies the bytes out, because the writer is local to this call.
    return {writer.Data().begin(), writer.Data().end()};
}

std::vector<std::uint8_t> DiscoveryDatagram::EncodeReply(const DiscoveryReply& reply) {
    NetworkWriter writer;
    writer.WriteLong(reply.handshake);
    writer.WriteString(reply.uri);
    writer.WriteLong(reply.serverId);
    return {writer.Data().begin(), writer.Data().end()};
}

NetResult<DiscoveryRequest> DiscoveryDatagram::ParseRequest(std::span<const std::uint8_t> datagram,
                                                            std::int64_t expectedHandshake) {
    try {
        NetworkReader reader(datagram);
        DiscoveryRequest request{reader.ReadLong()};
        // A datagram with bytes left over is refused even if its handshake would match.
        reader.ExpectEnd("discovery request");
        CheckHandshake(request.handshake, expectedHandshake);
        return request;
    } catch (const NetworkReadError& error) {
        return NetFailure<std::string>{error.what()};
    }
}

NetResult<DiscoveryReply> DiscoveryDatagram::ParseReply(std::span<const std::uint8_t> datagram,
                                                        std::int64_t expectedHandshake) {
    try {
        NetworkReader reader(datagram);
        const std::int64_t handshake = reader.ReadLong();
        // Checked before the string is read, so a reply with another handshake is refused on that
        // ground, whatever follows it.
        CheckHandshake(handshake, expectedHandshake);
        OptionalString uriText = reader.ReadString();
        const std::int64_t serverId = reader.ReadLong();
        reader.ExpectEnd("discovery reply");
        // Tested only after the whole datagram has been read, so a truncated or overlong reply is
        // reported as such rather than as lacking an address.
        if (!uriText)
            return NetFailure<std::string>{"discovery reply without an address"};
        return DiscoveryReply{handshake, std::move(*uriText), serverId};
    } catch (const NetworkReadError& error) {
        return NetFailure<std::string>{error.what()};
    }
}

} // namespace orvane
