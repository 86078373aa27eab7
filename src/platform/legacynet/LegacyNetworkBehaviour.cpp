/*
 * Builds outgoing calls in one static buffer and passes them to the scene's manager. The send
 * templates in the header call BeginMessage, let the caller write its arguments, finish the
 * message and then call Hand, which picks the command or client-call route. The manager is
 * searched for on each use instead of being cached, so it may appear or go away between sends.
 */
#include "platform/legacynet/LegacyNetworkBehaviour.h"

#include "platform/legacynet/LegacyNetworkIdentity.h"
#include "platform/legacynet/LegacyNetworkManager.h"
#include "platform/runtime/Scene.h"

namespace orvane {

LegacyNetworkManager* LegacyNetworkBehaviour::layer() const {
    return scene().FindObjectOfType<LegacyNetworkManager>();
}

bool LegacyNetworkBehaviour::isClientActive() const {
    const LegacyNetworkManager* manager = layer();
    return manager != nullptr && manager->isClientActive();
}

bool LegacyNetworkBehaviour::isServerActive() const {
    const LegacyNetworkManager* manager = layer();
    return manager != nullptr && manager->isServerActive();
}

LegacyNetworkIdentity& LegacyNetworkBehaviour::identity() const {
    if (LegacyNetworkIdentity* found = GetComponent<LegacyNetworkIdentity>())
        return *found;
    throw NullReferenceError("'" + gameObject().name() + "' has no LegacyNetworkIdentity");
}

LegacyWriter& LegacyNetworkBehaviour::BeginMessage(LegacyMessageType type, std::int32_t callId) {
    // Senders run one at a time on the main thread, so one buffer serves them all without
    // allocating once it has grown.
    static LegacyWriter scratch;
    // An earlier send whose argument writer threw may have left a started message here, so
    // emptying must come before StartMessage.
    scratch.Reset();
    scratch.StartMessage(type);
    scratch.WritePackedUInt32(static_cast<std::uint32_t>(callId));
    scratch.WritePackedUInt32(identity().netId);
    return scratch;
}

void LegacyNetworkBehaviour::Hand(LegacyMessageType type, std::string_view callName, std::uint8_t channel,
                                  const LegacyWriter& message) {
    LegacyNetworkManager* manager = layer();
    if (manager == nullptr)
        throw NullReferenceError("the scene has no LegacyNetworkManager to send " + std::string(callName));
    // Only a command takes the identity along, because the manager tests its authority flags
    // before sending.
    if (type == LegacyMessageType::Command)
        manager->SendCommand(identity(), callName, channel, message.Data());
    else
        manager->SendClientCall(callName, channel, message.Data());
}

} // namespace orvane
