#pragma once

#include "platform/legacynet/LegacyMessage.h"
#include "platform/net/ConnectionId.h"

namespace orvane {

class LegacyNetworkManager;
class Scene;

// Delivers one received call message to its receiver. Checked first, each refusal logged and the
// call dropped: the id must be registered and of the message's kind; the object with the message's
// net id must exist in the scene ("null reference" otherwise); a command must come from the
// connection that has authority over the object. A receiver that throws (bad arguments, a target
// of the wrong class) is logged with the call and the object. Main thread only.
class LegacyCallDispatcher {
public:
    static void Dispatch(Scene& scene, const LegacyMessage& message, const LegacyNetworkManager& layer,
                         ConnectionId sender);
};

} // namespace orvane
