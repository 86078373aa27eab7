/*
 * Checks a received remote call against the registry and the spawned objects, then runs its
 * receiver on the target component. A call registered for the other side is rejected first; the
 * remaining checks yield one refusal text, and refusals and receiver exceptions go through the
 * same rate-limited log helper.
 */
#include "platform/net/CallDispatcher.h"

#include "platform/device/LogRateLimit.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/net/NetworkReadError.h"
#include "platform/net/NetworkReader.h"
#include "platform/net/SpawnedObjects.h"
#include "platform/runtime/GameObject.h"

#include <exception>

namespace orvane {

namespace {

const char* ArrivedAs(RemoteCallKind kind) {
    return kind == RemoteCallKind::Command ? "it arrived as a command" : "it arrived as a client call";
}

} // namespace

void CallDispatcher::Dispatch(Side side, RemoteCallKind carriedAs, const CallEnvelope& envelope,
                              const SpawnedObjects& objects, ConnectionId sender) {
    const RemoteCallKind accepted =
        side == Side::Server ? RemoteCallKind::Command : RemoteCallKind::ClientCall;
    const RemoteCall* call = RemoteCalls::Shared().Find(envelope.callId);
    // A peer can send these as fast as it likes: the log gets the first few of each second.
    static log::LogRateLimit dropped("dropped calls");
    // Tests the registered kind, not carriedAs, so the wrong-side line appears whichever message
    // brought the call. Past this point call is either null or of the accepted kind.
    if (call != nullptr && call->kind != accepted) {
        dropped.Error("{}", RemoteCalls::WrongSideLine(call->kind, call->callName));
        return;
    }
    NetworkIdentity* identity = objects.Find(envelope.netId);
    NetworkBehaviour* target = identity ? identity->NetworkBehaviourAt(envelope.componentIndex) : nullptr;
    // The first failing test gives the reason, so the order matters: the null test on call comes
    // before the arms that dereference it, and likewise for identity. A null refusal therefore
    // means call, identity and target are all set. Ownership is tested on the server only.
    const char* refusal = call == nullptr           ? "unknown call id"
                          : carriedAs != call->kind ? ArrivedAs(carriedAs)
                          : identity == nullptr     ? "no such object"
                          : target == nullptr       ? "no such component"
                          : side == Side::Server && call->authority == RequiresAuthority::Yes &&
                                  identity->connectionToClient() != sender
                              ? "the sender does not own the object"
                              : nullptr;
    // May run before call or identity is known to exist, hence the "?" fallbacks.
    const auto drop = [&](log::Level level, std::string_view why) {
        dropped.Write(level,
                      "Dropped call {} (id {}) for object {} ('{}') component {} from connection {}: {}.",
                      call ? call->className + "." + call->callName : std::string("?"), envelope.callId,
                      envelope.netId, identity ? identity->gameObject().Path() : std::string("?"),
                      envelope.componentIndex, static_cast<std::uint32_t>(sender), why);
    };
    if (refusal != nullptr) {
        drop(log::Level::Warning, refusal);
        return;
    }
    try {
        NetworkReader arguments(envelope.arguments);
        // The read-error handler stands before the general one so that unreadable arguments are
        // logged as a warning, not as an error.
        call->receiver(*target, arguments, sender);
    } catch (const NetworkReadError& error) {
        drop(log::Level::Warning, error.what()); // the peer's fault
    } catch (const std::exception& error) {
        drop(log::Level::Error, error.what()); // the receiver's own failure
    }
}

} // namespace orvane
