#pragma once

#include "link/RemoteCallCatalogue.h"
#include "platform/device/Log.h"
#include "platform/net/NetworkBehaviour.h"

#include <functional>

namespace orvane {

// Registers the receivers of a networked class's catalogue and runs them with the shared guards:
// a client call is handled only where a client is active, a command only where a server is:
//
//   "RPC <name> called on server."      (client call, no active client)
//   "Command <name> called on client."  (command, no active server)
//
// (RemoteCalls::WrongSideLine; the library's dispatcher answers a call that reaches the other
// side with the same line, before any receiver runs.)
//
// Past the guard the arguments are read in order (a malformed block ends the call), the target
// is cast to its class (a wrong target ends the call with a cast error), and the call's body runs.
// Most bodies are empty (the call is read and dropped); a server program (the controller
// simulator) observes every command it receives through `SetServerCommandObserver`.
class CatalogueReceivers {
public:
    using ServerCommandObserver = std::function<void(NetworkBehaviour& target, const CallCatalogue& catalogue,
                                                     const CatalogueCall& call, const Arguments& arguments,
                                                     ConnectionId sender)>;
    // The body of one call; null for the calls that are read and dropped.
    template <typename T> using Body = void (*)(T& target, Arguments& arguments);

    // Registers every call of `catalogue`, in its order; commands require authority.
    template <typename T>
    static void Register(RemoteCalls& calls, const CallCatalogue& catalogue, Body<T> (*bodyFor)(std::string_view));

    static void SetServerCommandObserver(ServerCommandObserver observer) { Observer() = std::move(observer); }

private:
    static ServerCommandObserver& Observer() {
        static ServerCommandObserver observer;
        return observer;
    }
};

template <typename T>
void CatalogueReceivers::Register(RemoteCalls& calls, const CallCatalogue& catalogue, Body<T> (*bodyFor)(std::string_view)) {
    for (const CatalogueCall& call : catalogue.calls) {
        const CatalogueCall* entry = &call;
        const CallCatalogue* owner = &catalogue;
        const Body<T> body = bodyFor(call.name);
        if (call.kind == RemoteCallKind::ClientCall) {
            calls.Register(catalogue.className, call.name, call.kind, RequiresAuthority::No,
                           [entry, body](RemoteCallTarget& target, NetworkReader& reader, ConnectionId) {
                               auto& behaviour = dynamic_cast<NetworkBehaviour&>(target);
                               if (!behaviour.isClient()) {
                                   log::Error("{}", RemoteCalls::WrongSideLine(entry->kind, entry->name));
                                   return;
                               }
                               Arguments arguments = ReadArguments(reader, *entry);
                               T& typed = dynamic_cast<T&>(target);
                               if (body)
                                   body(typed, arguments);
                           });
        } else {
            calls.Register(catalogue.className, call.name, call.kind, RequiresAuthority::Yes,
                           [entry, owner, body](RemoteCallTarget& target, NetworkReader& reader, ConnectionId sender) {
                               auto& behaviour = dynamic_cast<NetworkBehaviour&>(target);
                               if (!behaviour.isServer()) {
                                   log::Error("{}", RemoteCalls::WrongSideLine(entry->kind, entry->name));
                                   return;
                               }
                               Arguments arguments = ReadArguments(reader, *entry);
                               T& typed = dynamic_cast<T&>(target);
                               if (body)
                                   body(typed, arguments);
                               if (Observer())
                                   Observer()(behaviour, *owner, *entry, arguments, sender);
                           });
        }
    }
}

} // namespace orvane
