#pragma once

#include "platform/net/ConnectionId.h"
#include "platform/net/NetworkMessage.h"
#include "platform/net/RemoteCalls.h"

namespace orvane {

class SpawnedObjects;

// Runs a received call after checking it, in this order: the call id is registered, its kind is
// the one this side accepts, the object exists, it has a networked component at the index, and,
// for a call that requires authority, the sender owns the object. A call that fails a check or
// whose argument block cannot be read is logged as a warning, naming the call, the object and the
// sender, and dropped; a receiver that fails otherwise is logged as an error. These lines are
// rate-limited together (log::LogRateLimit: a peer decides how many come). Nothing escapes as an
// exception.
//
// Main thread only.
class CallDispatcher {
public:
    enum class Side { Server, Client };

    static void Dispatch(Side side, const CallEnvelope& envelope, const SpawnedObjects& objects,
                         ConnectionId sender);
};

} // namespace orvane
