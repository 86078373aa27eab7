#pragma once

#include "platform/address/NetResult.h"
#include "platform/legacynet/LegacyMessage.h"
#include "platform/legacynet/LegacyScript.h"

#include <span>
#include <string>
#include <variant>
#include <vector>

namespace orvane {

class LegacyWriter;

// What one legacy message carries: a remote call, or the sender's script table.
using LegacyFrame = std::variant<LegacyMessage, std::vector<LegacyScript>>;

// Frames legacy messages (docs/protocol.md, "Legacy layer"). A packet holds one or more messages
// back to back, each 16-bit length (the bytes after its first four), 16-bit type, then the body.
//
// Decode refuses the whole packet, with the reason, when it is empty, a length runs past the end,
// a type is unknown, or a body does not read exactly to its end. Encoding throws LegacyWriteError
// (nothing of the message is left in the writer) for a message the form cannot carry. No thread
// of its own; safe to call from any thread.
//
//   LegacyWriter writer;
//   LegacyMessageCodec::Encode(LegacyMessage{LegacyMessageType::ClientCall, id, netId, args}, writer);
//   NetResult<std::vector<LegacyFrame>> frames = LegacyMessageCodec::Decode(writer.Data());
class LegacyMessageCodec {
public:
    static void Encode(const LegacyMessage& message, LegacyWriter& writer);
    static void Encode(std::span<const LegacyScript> scripts, LegacyWriter& writer);
    static NetResult<std::vector<LegacyFrame>> Decode(std::span<const std::uint8_t> packet);
};

} // namespace orvane
