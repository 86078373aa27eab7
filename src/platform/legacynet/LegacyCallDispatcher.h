#pragma once

#include "platform/legacynet/LegacyMessage.h"
#include "platform/legacynet/LegacyMessageType.h"
#include "platform/net/ConnectionId.h"

namespace orvane {

class LegacyNetworkManager;
class Scene;

// Delivers one received call message to its receiver. Checked first, each refusal logged and the
// call dropped: the id must be registered; its kind must be the one this side accepts
// (`acceptedCalls`: commands on a server, client calls on a client) and the one of the message;
// the object with the message's net id must exist in the scene ("null reference" otherwise); a
// command must come from the connection that has authority over the object. A call of the other
// side's kind, whichever message carried it, is answered as its receiver's side guard answers it
// (RemoteCalls::WrongSideLine: "Command NAME called on client." / "RPC NAME called on server."),
// as an error: no receiver runs on the wrong side. A receiver that throws (bad arguments, a target
// of the wrong class) is logged with the call and the object. Main thread only.
class LegacyCallDispatcher {
public:
    static void Dispatch(Scene& scene, const LegacyMessage& message, LegacyMessageType acceptedCalls,
                         const LegacyNetworkManager& layer, ConnectionId sender);
};

} // namespace orvane
