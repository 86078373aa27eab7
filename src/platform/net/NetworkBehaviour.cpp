/*
 * Gives networked components access to the identity on their object and the two ways to send a
 * remote call: commands from a client, client calls from a server. The identity is looked up on
 * each query and not cached here. Both senders take the same path: resolve the call id, find the
 * scene's active peer, look for a reason to refuse, and only then address the call by net id,
 * component index and call id.
 */
#include "platform/net/NetworkBehaviour.h"

#include "platform/device/Log.h"
#include "platform/net/MessageCodec.h"
#include "platform/net/NetworkClient.h"
#include "platform/net/NetworkIdentity.h"
#include "platform/net/NetworkServer.h"
#include "platform/net/NetworkWriter.h"
#include "platform/runtime/GameObject.h"

#include <cassert>

namespace orvane {

namespace {

// Sending a call nobody registered is a fault of our own catalogue, not of the peer.
std::int32_t RegisteredCallId(std::string_view className, std::string_view callName,
                              [[maybe_unused]] RemoteCallKind kind) {
    const std::int32_t id = RemoteCalls::CallId(className, callName);
    // Only the assert reads `call` and `kind`, hence the attributes. With NDEBUG defined the check
    // is gone, and whatever id CallId returned goes on to the sender.
    [[maybe_unused]] const RemoteCall* call = RemoteCalls::Shared().Find(id);
    assert(call != nullptr && call->kind == kind && "sending a call that is not registered as this kind");
    return id;
}

} // namespace

// Writes nothing and returns false. An override needs a matching DeserializeSyncVars that reads
// the values in the order written.
bool NetworkBehaviour::SerializeSyncVars(NetworkWriter&, bool) {
    return false;
}

void NetworkBehaviour::DeserializeSyncVars(NetworkReader&, bool) {}

NetworkIdentity* NetworkBehaviour::netIdentity() const {
    return GetComponent<NetworkIdentity>();
}

std::uint32_t NetworkBehaviour::netId() const {
    const NetworkIdentity* identity = netIdentity();
    return identity ? identity->netId() : 0;
}

bool NetworkBehaviour::isLocalPlayer() const {
    const NetworkIdentity* identity = netIdentity();
    return identity && identity->isLocalPlayer();
}

bool NetworkBehaviour::isOwned() const {
    const NetworkIdentity* identity = netIdentity();
    return identity && identity->isOwned();
}

// Asks about the scene, not the object, so this can be true for a component whose object has no
// identity.
bool NetworkBehaviour::isServer() const {
    return NetworkServer::active(scene());
}

bool NetworkBehaviour::isClient() const {
    return NetworkClient::active(scene());
}

std::int32_t NetworkBehaviour::ComponentIndex() const {
    const NetworkIdentity* identity = netIdentity();
    return identity ? identity->IndexOf(*this) : -1;
}

void NetworkBehaviour::SendCommandInternal(std::string_view className, std::string_view callName,
                                           const NetworkWriter& arguments, Channel channel,
                                           RequiresAuthority requiresAuthority) {
    const std::int32_t callId = RegisteredCallId(className, callName, RemoteCallKind::Command);
    NetworkClient* client = NetworkClient::ActiveIn(scene());
    const NetworkIdentity* identity = netIdentity();
    // The first reason that applies is the one logged, and the null tests must stay ahead of the
    // calls that dereference. Example: for a spawned object this client does not own,
    // RequiresAuthority::Yes ends in a refusal, while No falls through to nullptr and the command
    // is sent.
    const char* refusal = client == nullptr || !client->isConnected()     ? "no client is connected"
                          : identity == nullptr || !identity->isSpawned() ? "the object is not spawned"
                          : requiresAuthority == RequiresAuthority::Yes && !identity->isOwned()
                              ? "this client does not own the object"
                              : nullptr;
    if (refusal != nullptr) {
        log::Warning("Command {} on '{}' not sent: {}.", callName, gameObject().Path(), refusal);
        return;
    }
    client->SendCommand(CallHeader{identity->netId(), identity->IndexOf(*this), callId}, arguments.Data(),
                        channel);
}

void NetworkBehaviour::SendRPCInternal(std::string_view className, std::string_view callName,
                                       const NetworkWriter& arguments, Channel channel, bool includeOwner) {
    const std::int32_t callId = RegisteredCallId(className, callName, RemoteCallKind::ClientCall);
    NetworkServer* server = NetworkServer::ActiveIn(scene());
    const NetworkIdentity* identity = netIdentity();
    // Ownership is not tested here; includeOwner is only handed on to SendClientCall.
    const char* refusal = server == nullptr                               ? "no server is active"
                          : identity == nullptr || !identity->isSpawned() ? "the object is not spawned"
                                                                          : nullptr;
    if (refusal != nullptr) {
        log::Warning("RPC {} on '{}' not sent: {}.", callName, gameObject().Path(), refusal);
        return;
    }
    server->SendClientCall(*identity, CallHeader{identity->netId(), identity->IndexOf(*this), callId},
                           arguments.Data(), channel, includeOwner);
}

} // namespace orvane
