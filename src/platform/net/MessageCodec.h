#pragma once

#include "platform/address/NetResult.h"
#include "platform/net/NetworkMessage.h"
#include "platform/net/NetworkReadError.h"
#include "platform/net/RemoteCalls.h"

#include <cstdint>
#include <span>

namespace orvane {

class NetworkWriter;

// The fixed fields of a call envelope, for encoding a call whose argument block is not a vector.
struct CallHeader {
    std::uint32_t netId = 0;
    std::int32_t componentIndex = 0;
    std::int32_t callId = 0;
};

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
    // The same frames as a CommandMessage / ClientCallMessage or a VoiceMessage, written straight
    // from a borrowed block, so a sender copies its arguments only into the frame.
    static void EncodeCall(RemoteCallKind kind, const CallHeader& call,
                           std::span<const std::uint8_t> arguments, NetworkWriter& writer);
    static void EncodeVoice(std::uint32_t speakerNetId, std::span<const std::uint8_t> payload,
                            NetworkWriter& writer);
    static NetResult<NetworkMessage, NetworkReadError> Decode(std::span<const std::uint8_t> frame);
};

} // namespace orvane
