#pragma once

#include "platform/legacynet/LegacyCallId.h"
#include "platform/net/ConnectionId.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace orvane {

class GameObject;
class LegacyNetworkManager;
class LegacyReader;
struct LegacyRemoteCall;

// What a receiver gets: the call, the object it is addressed to, its arguments, the layer it
// arrived through and (on a server) the sending connection.
struct LegacyInvocation {
    const LegacyRemoteCall& call;
    GameObject& target;
    LegacyReader& arguments;
    const LegacyNetworkManager& layer;
    ConnectionId sender = ConnectionId::None;
};

// Reads the arguments and acts. May throw (a read error, a target of the wrong class); the layer
// logs that and drops the call.
using LegacyReceiver = std::function<void(const LegacyInvocation&)>;

struct LegacyRemoteCall {
    std::int32_t id;
    LegacyCallKind kind;
    std::string className;
    std::string callName;
    LegacyReceiver receiver;
};

// The receivers of the legacy layer, keyed by call id. Register computes the id by the layer's
// rule (LegacyCallId) and throws std::logic_error when it differs from the id the class declares,
// or when another call already has it: both are faults of the program's own catalogue, found at
// start-up. Entries never move, so a found pointer stays valid. Main thread only.
//
//   LegacyRemoteCalls::Shared().Register(LegacyCallKind::ClientCall, "NetworkFileSync", "RpcHoloStartSync",
//                                        172905912, &ReceiveRpcHoloStartSync);
class LegacyRemoteCalls {
public:
    static LegacyRemoteCalls& Shared();

    const LegacyRemoteCall& Register(LegacyCallKind kind, std::string_view className,
                                     std::string_view callName, std::int32_t declaredId,
                                     LegacyReceiver receiver);
    // nullptr for an id no call has.
    const LegacyRemoteCall* Find(std::int32_t id) const;
    std::size_t Size() const { return _calls.size(); }

private:
    std::deque<LegacyRemoteCall> _calls;
    std::unordered_map<std::int32_t, const LegacyRemoteCall*> _byId;
};

} // namespace orvane
