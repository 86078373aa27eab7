/*
 * Takes a decoded call through a row of checks and then runs its registered receiver. The call id
 * selects a registry entry, whose kind is compared first with the side that is receiving and then
 * with the message that carried it; only after that is the scene searched for the target object.
 * Commands also have to match the object's authority. Each failed check logs through one shared
 * rate limit and returns, so a receiver sees only calls that passed them all.
 */
#include "platform/legacynet/LegacyCallDispatcher.h"

#include "platform/device/LogRateLimit.h"
#include "platform/legacynet/LegacyNetworkIdentity.h"
#include "platform/legacynet/LegacyReader.h"
#include "platform/legacynet/LegacyRemoteCalls.h"
#include "platform/net/RemoteCalls.h"
#include "platform/runtime/Scene.h"

namespace orvane {

namespace {

// Scans the scene's identities in turn and stops at the first match, so if two objects share a net
// id, the later one is not reached.
LegacyNetworkIdentity* FindObject(Scene& scene, std::uint32_t netId) {
    for (LegacyNetworkIdentity* identity : scene.FindObjectsOfType<LegacyNetworkIdentity>(true)) {
        if (identity->netId == netId)
            return identity;
    }
    return nullptr;
}

} // namespace

void LegacyCallDispatcher::Dispatch(Scene& scene, const LegacyMessage& message,
                                    LegacyMessageType acceptedCalls, const LegacyNetworkManager& layer,
                                    ConnectionId sender) {
    // A peer can send calls that are dropped as fast as it likes: the log gets the first few of
    // each second.
    static log::LogRateLimit dropped("dropped legacy calls");
    const bool isCommand = message.type == LegacyMessageType::Command;
    const LegacyRemoteCall* call =
        LegacyRemoteCalls::Shared().Find(static_cast<std::int32_t>(message.callId));
    if (call == nullptr) {
        dropped.Warning("Legacy call id {} for object {} is not registered; dropped.",
                        static_cast<std::int32_t>(message.callId), message.netId);
        return;
    }
    const bool callIsCommand = call->kind == LegacyCallKind::Command;
    // Compares the registered kind with this side, not with the message type. For example, a
    // registered command arriving on a client gives true != false and is refused here, even inside
    // a client-call message.
    if (callIsCommand != (acceptedCalls == LegacyMessageType::Command)) {
        dropped.Error("{}", RemoteCalls::WrongSideLine(callIsCommand ? RemoteCallKind::Command
                                                                     : RemoteCallKind::ClientCall,
                                                       call->callName));
        return;
    }
    // From here the registered kind suits this side, so a mismatch means the message type is
    // wrong, such as a registered command sent to a server as a client call.
    if (callIsCommand != isCommand) {
        dropped.Warning("Legacy call {} arrived as a {}; dropped.", call->callName,
                        isCommand ? "command" : "client call");
        return;
    }
    LegacyNetworkIdentity* identity = FindObject(scene, message.netId);
    if (identity == nullptr) {
        dropped.Error("Legacy call {} for object {} failed: null reference, no such object.", call->callName,
                      message.netId);
        return;
    }
    if (isCommand && identity->clientAuthority != sender) {
        dropped.Warning("Legacy command {} for object {} from connection {} refused: that connection has no "
                        "authority over the object.",
                        call->callName, message.netId, static_cast<std::uint32_t>(sender));
        return;
    }
    LegacyReader arguments(message.arguments);
    // Catching here keeps one failing receiver from ending the caller's loop over the packet's
    // remaining messages.
    try {
        call->receiver(LegacyInvocation{*call, identity->gameObject(), arguments, layer, sender});
    } catch (const std::exception& error) {
        dropped.Error("Legacy call {} on object {} failed: {}", call->callName, message.netId, error.what());
    }
}

} // namespace orvane
