/*
 * Translates between legacy messages and packet bytes. A packet is a run of frames, each a 16-bit
 * body length, a 16-bit type and the body. Decode splits the packet and gives each body to
 * DecodeBody, which reads the fields in the order the Encode overloads write them. Read errors
 * travel as exceptions inside and leave Decode as a failure result.
 */
#include "platform/legacynet/LegacyMessageCodec.h"

#include "platform/legacynet/LegacyReadError.h"
#include "platform/legacynet/LegacyReader.h"
#include "platform/legacynet/LegacyWriter.h"

namespace orvane {

namespace {

// The reader covers this body alone, so a bad count or string length cannot reach into the next
// frame.
LegacyFrame DecodeBody(LegacyMessageType type, std::span<const std::uint8_t> body) {
    LegacyReader reader(body);
    LegacyFrame frame;
    switch (type) {
    case LegacyMessageType::Command:
    case LegacyMessageType::ClientCall: {
        // Braced initialisation evaluates left to right, which guarantees that the call id is read
        // before the net id.
        LegacyMessage message{type, reader.ReadPackedUInt32(), reader.ReadPackedUInt32(), {}};
        // The arguments have no length of their own: they are whatever the body still holds,
        // possibly nothing.
        const std::span<const std::uint8_t> arguments = reader.ReadBytes(reader.Remaining());
        message.arguments.assign(arguments.begin(), arguments.end());
        frame = std::move(message);
        break;
    }
    case LegacyMessageType::ScriptTable: {
        // The count comes from the sender and is checked before the vector is allocated. With 10
        // bytes left, at most 3 entries pass. Dividing avoids the 32-bit wrap that `count * 3`
        // could have.
        const std::uint32_t count = reader.ReadPackedUInt32();
        // Every entry takes at least a two-byte name count and a channel byte.
        if (count > reader.Remaining() / 3)
            throw LegacyReadError("script table of " + std::to_string(count) +
                                  " entries larger than its message");
        std::vector<LegacyScript> scripts(count);
        for (LegacyScript& script : scripts) {
            script.name = reader.ReadString();
            script.channel = reader.ReadByte();
        }
        frame = std::move(scripts);
        break;
    }
    default:
        throw LegacyReadError("unknown legacy message type " + std::to_string(static_cast<unsigned>(type)));
    }
    // Only a script table can fail here, since a call takes all remaining bytes as arguments.
    if (reader.Remaining() != 0)
        throw LegacyReadError(std::to_string(reader.Remaining()) + " bytes left over in a legacy message");
    return frame;
}

} // namespace

void LegacyMessageCodec::Encode(const LegacyMessage& message, LegacyWriter& writer) {
    writer.StartMessage(message.type);
    writer.WritePackedUInt32(message.callId);
    writer.WritePackedUInt32(message.netId);
    writer.WriteBytes(message.arguments);
    writer.FinishMessage();
}

void LegacyMessageCodec::Encode(std::span<const LegacyScript> scripts, LegacyWriter& writer) {
    writer.StartMessage(LegacyMessageType::ScriptTable);
    writer.WritePackedUInt32(static_cast<std::uint32_t>(scripts.size()));
    for (const LegacyScript& script : scripts) {
        writer.WriteString(script.name);
        writer.WriteByte(script.channel);
    }
    writer.FinishMessage();
}

// All or nothing: one bad frame discards the frames decoded before it. An empty packet is refused
// explicitly, because the loop would otherwise return an empty success.
NetResult<std::vector<LegacyFrame>> LegacyMessageCodec::Decode(std::span<const std::uint8_t> packet) {
    if (packet.empty())
        return NetFailure<std::string>{"empty legacy packet"};
    std::vector<LegacyFrame> frames;
    try {
        LegacyReader reader(packet);
        while (reader.Remaining() != 0) {
            // The length excludes the four header bytes, so a frame with length 3 occupies 7
            // bytes.
            const std::uint16_t length = reader.ReadUInt16();
            const auto type = static_cast<LegacyMessageType>(reader.ReadUInt16());
            frames.push_back(DecodeBody(type, reader.ReadBytes(length)));
        }
    } catch (const LegacyReadError& error) {
        return NetFailure<std::string>{error.what()};
    }
    return frames;
}

} // namespace orvane
