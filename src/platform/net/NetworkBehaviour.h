#pragma once

#include "platform/net/Channel.h"
#include "platform/net/RemoteCallTarget.h"
#include "platform/net/RemoteCalls.h"
#include "platform/runtime/Component.h"

#include <cstdint>
#include <string_view>

namespace orvane {

class NetworkIdentity;
class NetworkReader;
class NetworkWriter;

// Base of a networked component: it sits on an object with a NetworkIdentity, has synchronised
// variables tracked by a 64-bit dirty mask, and sends and receives remote calls.
//
// State. A setter marks its variable's bit with SetDirtyBit. The server asks every frame for the
// change set of each component whose mask is not 0 (SerializeSyncVars with forceAll false: the
// mask, then the changed values in ascending bit order), sends it, and clears the mask; a newly
// shown object travels with its full state (forceAll true). Receivers get the same blocks in
// DeserializeSyncVars. The library itself writes the mask of changed synchronised collections in
// front of every change set; it is always 0, as no component here has collections.
//
// Calls. Each class registers its remote calls once, in one static function
// `static void RegisterRemoteCalls(RemoteCalls&)` that the constructor runs through
// RegisterRemoteCallsOnce<T>(). Senders write the arguments into a writer from
// WriterPool::Shared() and hand it to SendCommandInternal or SendRPCInternal, which refuse (and
// log) a send the library cannot make: no active client or server in the scene, an unspawned
// object, or a command for an object this client does not own.
//
// Main thread only.
//
//   class Lamp : public NetworkBehaviour {
//   public:
//       Lamp() { RegisterRemoteCallsOnce<Lamp>(); }
//       static void RegisterRemoteCalls(RemoteCalls& calls) {
//           calls.Register("Lamp", "CmdToggle", RemoteCallKind::Command, RequiresAuthority::Yes,
//           &ReceiveToggle);
//       }
//       void CmdToggle() {
//           PooledWriter writer = WriterPool::Shared().Borrow();
//           SendCommandInternal("Lamp", "CmdToggle", *writer, Channel::Reliable, RequiresAuthority::Yes);
//       }
//   };
class NetworkBehaviour : public Component, public RemoteCallTarget {
public:
    // The mask of changed synchronised variables; bit n is the variable the component numbers n.
    std::uint64_t syncVarDirtyBits() const { return _syncVarDirtyBits; }
    // The mask of changed synchronised collections: always 0, there are none.
    std::uint64_t syncObjectDirtyBits() const { return 0; }
    void SetDirtyBit(std::uint64_t bits) { _syncVarDirtyBits |= bits; }
    void ClearAllDirtyBits() { _syncVarDirtyBits = 0; }

    // Writes the full state (forceAll) or the change set of the dirty variables; returns whether
    // anything was written. The base has no variables.
    virtual bool SerializeSyncVars(NetworkWriter& writer, bool forceAll);
    // Reads what SerializeSyncVars wrote. May throw NetworkReadError for a block that ends early;
    // the library logs it and drops the rest of that block.
    virtual void DeserializeSyncVars(NetworkReader& reader, bool initialState);

    // The identity on the same object; nullptr when the object has none.
    NetworkIdentity* netIdentity() const;
    std::uint32_t netId() const;
    bool isLocalPlayer() const;
    bool isOwned() const;
    // Whether a server (a client) is active in this component's scene: what the receivers' guards
    // ask before they run ("Command X called on client." / "RPC X called on server.").
    bool isServer() const;
    bool isClient() const;
    // This component's index among its object's networked components; −1 without an identity.
    std::int32_t ComponentIndex() const;

    // Runs T::RegisterRemoteCalls(RemoteCalls::Shared()) the first time it is called for T.
    template <typename T> static void RegisterRemoteCallsOnce() {
        [[maybe_unused]] static const bool registered = (T::RegisterRemoteCalls(RemoteCalls::Shared()), true);
    }

protected:
    // Client side: sends the command `className.callName` with the argument block in `arguments`.
    void SendCommandInternal(std::string_view className, std::string_view callName,
                             const NetworkWriter& arguments, Channel channel,
                             RequiresAuthority requiresAuthority);
    // Server side: sends the client call to every ready client (the owner only when includeOwner).
    void SendRPCInternal(std::string_view className, std::string_view callName,
                         const NetworkWriter& arguments, Channel channel, bool includeOwner);

private:
    std::uint64_t _syncVarDirtyBits = 0;
};

} // namespace orvane
