#pragma once

#include "platform/net/ConnectionId.h"
#include "platform/net/NetworkMessage.h"
#include "platform/net/RemoteCalls.h"

namespace orvane {

class SpawnedObjects;

// Runs a received call after checking it, in this order: the call id is registered; its kind is
// the one this side accepts; the message that carried it is of that kind; the object exists, it
// has a networked component at the index, and, for a call that requires authority, the sender owns
// the object. A call of the other side's kind, whichever message carried it, is answered as its
// receiver's side guard answers it (RemoteCalls::WrongSideLine: "Command NAME called on client." on
// a client, "RPC NAME called on server." on a server), as an error, and dropped: no receiver runs on
// the wrong side. A call that fails another check or whose argument block cannot be read is logged
// as a warning, naming the call, the object and the sender, and dropped; a receiver that fails
// otherwise is logged as an error. These lines are rate-limited together (log::LogRateLimit: a peer
// decides how many come). Nothing escapes as an exception.
//
// Main thread only.
class CallDispatcher {
public:
    enum class Side { Server, Client };

    // `carriedAs`: the kind of message the call arrived in.
    static void Dispatch(Side side, RemoteCallKind carriedAs, const CallEnvelope& envelope,
                         const SpawnedObjects& objects, ConnectionId sender);
};

} // namespace orvane
