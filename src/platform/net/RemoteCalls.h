#pragma once

#include "platform/net/ConnectionId.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace orvane {

class NetworkReader;
class RemoteCallTarget;

enum class RemoteCallKind { Command, ClientCall };
enum class RequiresAuthority { No, Yes };

// Runs one received call: reads the arguments from `arguments` and acts on `target`.
using RemoteCallReceiver =
    std::function<void(RemoteCallTarget& target, NetworkReader& arguments, ConnectionId sender)>;

struct RemoteCall {
    std::int32_t id;
    std::string className;
    std::string callName;
    RemoteCallKind kind;
    RequiresAuthority authority;
    RemoteCallReceiver receiver;
};

// The table of remote calls both sides share, keyed by call id.
//
// id = S(class full name) × 503 + S(call name), where S(text) starts at 23 and becomes S × 31 + c
// for each UTF-16 code unit c of the text, all wrapping in signed 32 bits. Registering a call whose
// id is already taken throws std::logic_error naming both calls: a clash is a fault of the
// program's own catalogue, found at start-up.
//
// Main thread only. Entries never move once registered, so a found pointer stays valid.
//
//   calls.Register("NetworkController", "RpcSetActivePatient", RemoteCallKind::ClientCall,
//                  RequiresAuthority::No, &ReceiveRpcSetActivePatient);
//   if (const RemoteCall* call = calls.Find(id)) call->receiver(target, reader, sender);
class RemoteCalls {
public:
    // The process's table: every networked class registers its calls here once, and both the
    // client and the server of the process look calls up in it (main thread, like the pool).
    static RemoteCalls& Shared();

    // S of a UTF-8 text, taken over its UTF-16 code units.
    static std::int32_t StableHash(std::string_view utf8);
    static std::int32_t CallId(std::string_view className, std::string_view callName);
    // What a receiver's side guard logs for a call that reached the side that does not take it:
    // "Command NAME called on client." for a command, "RPC NAME called on server." for a client
    // call. The dispatchers log the same line when they drop a call of the other side's kind.
    static std::string WrongSideLine(RemoteCallKind kind, std::string_view callName);

    // Returns the call's id.
    std::int32_t Register(std::string_view className, std::string_view callName, RemoteCallKind kind,
                          RequiresAuthority authority, RemoteCallReceiver receiver);
    // nullptr for an id that no call has.
    const RemoteCall* Find(std::int32_t id) const;
    std::size_t Size() const { return _calls.size(); }

private:
    std::unordered_map<std::int32_t, RemoteCall> _calls;
};

} // namespace orvane
