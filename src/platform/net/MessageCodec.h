#pragma once

#include "platform/net/NetResult.h"
#include "platform/net/NetworkMessage.h"
#include "platform/net/NetworkReadError.h"

#include <cstdint>
#include <span>

namespace orvane {

class NetworkWriter;

// Turns messages into frames (type byte + payload, docs/protocol.md) and frames back into messages.
//
// Decode accepts exactly one well-formed message: an empty frame, an unknown type, a payload that
// ends early, carries a refused length or count, or has bytes left over comes back as a
// NetworkReadError. It never throws and never reserves more entries than the frame can hold.
//
// Stateless; any thread.
//
//   MessageCodec::Encode(ClientCallMessage{envelope}, *writer);
//   NetResult<NetworkMessage, NetworkReadError> message = MessageCodec::Decode(packet);
class MessageCodec {
public:
    // Appends the frame to `writer`. Throws NetworkWriteError for a value the wire form cannot carry.
    static void Encode(const NetworkMessage& message, NetworkWriter& writer);
    static NetResult<NetworkMessage, NetworkReadError> Decode(std::span<const std::uint8_t> frame);
};

} // namespace orvane
