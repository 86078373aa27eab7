#pragma once

#include "platform/net/Channel.h"

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace orvane {

// The messages of the link, one per transport packet: a type byte, then the payload
// (docs/protocol.md, "Messages"). Plain data; MessageCodec turns them into bytes and back.

enum class MessageType : std::uint8_t {
    Ready = 1,
    AddPlayer = 2,
    Spawn = 3,
    Destroy = 4,
    StateChange = 5,
    Command = 6,
    ClientCall = 7,
    Error = 8,
    Voice = 9,
};

// Client to server: this client wants to see objects and their state from now on.
struct ReadyMessage {
    bool operator==(const ReadyMessage&) const = default;
};

// Client to server: create this client's player object.
struct AddPlayerMessage {
    bool operator==(const AddPlayerMessage&) const = default;
};

// Server to client: make an object from a template, with the full state of each networked
// component, in component order.
struct SpawnMessage {
    std::string templateName;
    std::uint32_t netId = 0;
    bool isOwner = false;
    bool isLocalPlayer = false;
    std::vector<std::vector<std::uint8_t>> componentStates;
    bool operator==(const SpawnMessage&) const = default;
};

// Server to client: the object is gone.
struct DestroyMessage {
    std::uint32_t netId = 0;
    bool operator==(const DestroyMessage&) const = default;
};

struct ComponentChange {
    std::int32_t componentIndex = 0;
    std::vector<std::uint8_t> changeSet;
    bool operator==(const ComponentChange&) const = default;
};

// Server to client: change sets of the object's components that changed.
struct StateChangeMessage {
    std::uint32_t netId = 0;
    std::vector<ComponentChange> changes;
    bool operator==(const StateChangeMessage&) const = default;
};

// The envelope of a remote call: which object, which of its networked components, which call,
// and the argument block.
struct CallEnvelope {
    std::uint32_t netId = 0;
    std::int32_t componentIndex = 0;
    std::int32_t callId = 0;
    std::vector<std::uint8_t> arguments;
    bool operator==(const CallEnvelope&) const = default;
};

// Client to server.
struct CommandMessage {
    CallEnvelope envelope;
    bool operator==(const CommandMessage&) const = default;
};

// Server to client.
struct ClientCallMessage {
    CallEnvelope envelope;
    bool operator==(const ClientCallMessage&) const = default;
};

// Either side: why the sender refused something the other side sent.
struct ErrorMessage {
    std::string text;
    bool operator==(const ErrorMessage&) const = default;
};

// Either side, on the unreliable channel: voice data the library does not look into, and the net
// id of the speaker's player object. The server fills the speaker in itself when it relays; what a
// client puts there is ignored.
struct VoiceMessage {
    std::uint32_t speakerNetId = 0;
    std::vector<std::uint8_t> payload;
    bool operator==(const VoiceMessage&) const = default;
};

using NetworkMessage =
    std::variant<ReadyMessage, AddPlayerMessage, SpawnMessage, DestroyMessage, StateChangeMessage,
                 CommandMessage, ClientCallMessage, ErrorMessage, VoiceMessage>;

MessageType TypeOf(const NetworkMessage& message);
// The channel a message of this type travels on.
constexpr Channel ChannelOf(MessageType type) {
    return type == MessageType::Voice ? Channel::Unreliable : Channel::Reliable;
}

} // namespace orvane
