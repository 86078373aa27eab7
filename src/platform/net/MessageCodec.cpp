/*
 * Translates between network messages and frames, where a frame is one type byte followed by that
 * type's payload. Encoding visits the message variant with PayloadWriter; decoding switches on the
 * type byte in ReadPayload, which must read the fields in exactly the order they were written.
 * Calls and voice can also be encoded straight from their parts, through the same payload helpers,
 * so both routes give the same bytes. Malformed input is thrown as NetworkReadError by the helpers
 * and becomes a failed result only in Decode.
 */
#include "platform/net/MessageCodec.h"

#include "platform/net/NetworkReader.h"
#include "platform/net/NetworkWriter.h"

#include <fmt/format.h>

namespace orvane {

namespace {

// A byte array field that must be present: an absent one is as malformed as a short one.
std::vector<std::uint8_t> ReadPresentBytes(NetworkReader& reader, const char* what) {
    // Taken before the read, so that the error points at the start of the field and not past it.
    const std::size_t start = reader.Position();
    std::optional<std::vector<std::uint8_t>> bytes = reader.ReadByteArray();
    if (!bytes)
        throw NetworkReadError(std::string("absent ") + what, start);
    return std::move(*bytes);
}

// The string counterpart of ReadPresentBytes: absence is refused here, so callers receive a plain
// string and need no check of their own.
std::string ReadPresentString(NetworkReader& reader, const char* what) {
    const std::size_t start = reader.Position();
    OptionalString text = reader.ReadString();
    if (!text)
        throw NetworkReadError(std::string("absent ") + what, start);
    return std::move(*text);
}

// Mirrors WriteCallPayload field by field; a change to one needs the same change in the other.
// Commands and client calls share this layout and differ only in their type byte.
CallEnvelope ReadEnvelope(NetworkReader& reader) {
    CallEnvelope envelope;
    envelope.netId = reader.ReadUInt();
    envelope.componentIndex = reader.ReadInt();
    envelope.callId = reader.ReadInt();
    envelope.arguments = ReadPresentBytes(reader, "argument block");
    return envelope;
}

// Takes the header and the arguments separately, so EncodeCall can use it without first building a
// CallEnvelope.
void WriteCallPayload(const CallHeader& call, std::span<const std::uint8_t> arguments,
                      NetworkWriter& writer) {
    writer.WriteUInt(call.netId);
    writer.WriteInt(call.componentIndex);
    writer.WriteInt(call.callId);
    writer.WriteByteArray(arguments);
}

// The voice payload is written without a length, so it must stay the last field: the reader takes
// everything up to the end of the frame.
void WriteVoicePayload(std::uint32_t speakerNetId, std::span<const std::uint8_t> payload,
                       NetworkWriter& writer) {
    writer.WriteUInt(speakerNetId);
    writer.WriteBytes(payload);
}

CallHeader HeaderOf(const CallEnvelope& envelope) {
    return {envelope.netId, envelope.componentIndex, envelope.callId};
}

// The visitor for Encode, with one overload per message type. std::visit needs an overload for
// every alternative, so a message type added to the variant without one does not compile.
struct PayloadWriter {
    NetworkWriter& writer;

    // Nothing to write: for this message and the next, the type byte is the whole frame.
    void operator()(const ReadyMessage&) const {}
    void operator()(const AddPlayerMessage&) const {}
    void operator()(const SpawnMessage& spawn) const {
        writer.WriteString(spawn.templateName);
        writer.WriteUInt(spawn.netId);
        writer.WriteBool(spawn.isOwner);
        writer.WriteBool(spawn.isLocalPlayer);
        // The states carry no component index, so their order is the only thing that tells them
        // apart.
        writer.WriteInt(static_cast<std::int32_t>(spawn.componentStates.size()));
        for (const std::vector<std::uint8_t>& state : spawn.componentStates)
            writer.WriteByteArray(state);
    }
    void operator()(const DestroyMessage& destroy) const { writer.WriteUInt(destroy.netId); }
    void operator()(const StateChangeMessage& change) const {
        writer.WriteUInt(change.netId);
        // Unlike the states of a spawn, each change names its component, so the list can leave
        // components out.
        writer.WriteInt(static_cast<std::int32_t>(change.changes.size()));
        for (const ComponentChange& component : change.changes) {
            writer.WriteInt(component.componentIndex);
            writer.WriteByteArray(component.changeSet);
        }
    }
    void operator()(const CommandMessage& command) const {
        WriteCallPayload(HeaderOf(command.envelope), command.envelope.arguments, writer);
    }
    void operator()(const ClientCallMessage& call) const {
        WriteCallPayload(HeaderOf(call.envelope), call.envelope.arguments, writer);
    }
    void operator()(const ErrorMessage& error) const { writer.WriteString(error.text); }
    void operator()(const VoiceMessage& voice) const {
        WriteVoicePayload(voice.speakerNetId, voice.payload, writer);
    }
};

// The reading half of PayloadWriter. It leaves any bytes after the payload unread; Decode checks
// for those.
NetworkMessage ReadPayload(MessageType type, NetworkReader& reader) {
    switch (type) {
    case MessageType::Ready:
        return ReadyMessage{};
    case MessageType::AddPlayer:
        return AddPlayerMessage{};
    case MessageType::Spawn: {
        SpawnMessage spawn;
        spawn.templateName = ReadPresentString(reader, "template name");
        spawn.netId = reader.ReadUInt();
        spawn.isOwner = reader.ReadBool();
        spawn.isLocalPlayer = reader.ReadBool();
        const std::size_t count = reader.ReadCount(4);
        spawn.componentStates.reserve(count);
        for (std::size_t i = 0; i < count; ++i)
            spawn.componentStates.push_back(ReadPresentBytes(reader, "component state"));
        return spawn;
    }
    case MessageType::Destroy:
        return DestroyMessage{reader.ReadUInt()};
    case MessageType::StateChange: {
        StateChangeMessage change;
        change.netId = reader.ReadUInt();
        const std::size_t count = reader.ReadCount(8);
        change.changes.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            ComponentChange component;
            component.componentIndex = reader.ReadInt();
            component.changeSet = ReadPresentBytes(reader, "change set");
            change.changes.push_back(std::move(component));
        }
        return change;
    }
    case MessageType::Command:
        return CommandMessage{ReadEnvelope(reader)};
    case MessageType::ClientCall:
        return ClientCallMessage{ReadEnvelope(reader)};
    case MessageType::Error:
        return ErrorMessage{ReadPresentString(reader, "error text")};
    case MessageType::Voice: {
        const std::uint32_t speaker = reader.ReadUInt();
        std::span<const std::uint8_t> payload = reader.ReadRest();
        return VoiceMessage{speaker, {payload.begin(), payload.end()}};
    }
    }
    // Reached when the byte matches no case, since casting it to MessageType does not check it.
    // The position is 0 because the type is the first byte of the frame.
    throw NetworkReadError(fmt::format("unknown message type 0x{:02X}", static_cast<unsigned>(type)), 0);
}

} // namespace

// The variant's alternatives are listed in the order of the type numbers, from 1.
static_assert(std::variant_size_v<NetworkMessage> == static_cast<std::size_t>(MessageType::Voice));
// Samples the order in the middle of the list, which the size check above cannot see: swapping
// SpawnMessage with a neighbour would keep the size but break TypeOf.
static_assert(std::is_same_v<
              std::variant_alternative_t<static_cast<std::size_t>(MessageType::Spawn) - 1, NetworkMessage>,
              SpawnMessage>);

// Derives the type from the position in the variant, so reordering the alternatives would change
// the bytes sent. The alternative at index 0 gives type 1, and SpawnMessage, held at index Spawn -
// 1, gives Spawn.
MessageType TypeOf(const NetworkMessage& message) {
    return static_cast<MessageType>(message.index() + 1);
}

void MessageCodec::Encode(const NetworkMessage& message, NetworkWriter& writer) {
    writer.WriteByte(static_cast<std::uint8_t>(TypeOf(message)));
    std::visit(PayloadWriter{writer}, message);
}

// Gives the same frame as Encode would for a CommandMessage or ClientCallMessage with these
// contents, but works from a borrowed argument block. Any kind other than Command is sent as a
// client call.
void MessageCodec::EncodeCall(RemoteCallKind kind, const CallHeader& call,
                              std::span<const std::uint8_t> arguments, NetworkWriter& writer) {
    const MessageType type = kind == RemoteCallKind::Command ? MessageType::Command : MessageType::ClientCall;
    writer.WriteByte(static_cast<std::uint8_t>(type));
    WriteCallPayload(call, arguments, writer);
}

// Matches Encode for a VoiceMessage, again without building the message first.
void MessageCodec::EncodeVoice(std::uint32_t speakerNetId, std::span<const std::uint8_t> payload,
                               NetworkWriter& writer) {
    writer.WriteByte(static_cast<std::uint8_t>(MessageType::Voice));
    WriteVoicePayload(speakerNetId, payload, writer);
}

// Accepts a frame only if it holds one whole message. The failure keeps the NetworkReadError
// itself, not just its text as the discovery parsers do.
NetResult<NetworkMessage, NetworkReadError> MessageCodec::Decode(std::span<const std::uint8_t> frame) {
    try {
        NetworkReader reader(frame);
        const auto type = static_cast<MessageType>(reader.ReadByte());
        NetworkMessage message = ReadPayload(type, reader);
        // Refuses bytes left over after the payload. A voice message has none by this point,
        // because its payload takes the rest of the frame.
        reader.ExpectEnd("message");
        return message;
    } catch (const NetworkReadError& error) {
        return NetFailure<NetworkReadError>{error};
    }
}

} // namespace orvane
