#pragma once

#include "link/RemoteCallCatalogue.h"
#include "platform/device/Log.h"
#include "platform/net/NetworkBehaviour.h"

#include <functional>

namespace orvane {

// The receivers of a catalogue, and the one receive path that both networking layers run them by.
// A client call is handled only where a client is active, a command only where a server is:
//
//   "RPC <name> called on server."      (client call, no active client)
//   "Command <name> called on client."  (command, no active server)
//
// (RemoteCalls::WrongSideLine; each layer's dispatcher answers a call that reaches the other side
// with the same line, before any receiver runs.)
//
// Past the guard the arguments are read in order with the layer's encodings (a malformed block
// ends the call), the target is cast to its class (a wrong target ends the call with the layer's
// cast error), and the call's body runs. Most bodies are empty (the call is read and dropped); a
// server program (the controller simulator) observes every command it receives on the high-level
// layer through `SetServerCommandObserver` (the legacy class has its own observer).
class CatalogueReceivers {
public:
    using ServerCommandObserver =
        std::function<void(NetworkBehaviour& target, const CallCatalogue& catalogue,
                           const CatalogueCall& call, const Arguments& arguments, ConnectionId sender)>;
    // The body of one call; null for the calls that are read and dropped.
    template <typename T> using Body = void (*)(T& target, Arguments& arguments);

    // Registers every call of `catalogue` on the high-level layer, in its order; commands require
    // authority.
    template <typename T>
    static void Register(RemoteCalls& calls, const CallCatalogue& catalogue,
                         Body<T> (*bodyFor)(std::string_view));

    static void SetServerCommandObserver(ServerCommandObserver observer) { Observer() = std::move(observer); }

    // The receive path of one call: the side guard, the arguments read from `reader`, the target
    // from `castTarget()`, then `run(target, arguments)`.
    template <typename Reader, typename CastTarget, typename Run>
    static void Receive(const CatalogueCall& call, bool clientActive, bool serverActive, Reader& reader,
                        CastTarget&& castTarget, Run&& run) {
        const bool onItsSide = call.kind == RemoteCallKind::ClientCall ? clientActive : serverActive;
        if (!onItsSide) {
            log::Error("{}", RemoteCalls::WrongSideLine(call.kind, call.name));
            return;
        }
        Arguments arguments = ReadArguments(reader, call);
        run(castTarget(), arguments);
    }

private:
    static ServerCommandObserver& Observer() {
        static ServerCommandObserver observer;
        return observer;
    }
};

template <typename T>
void CatalogueReceivers::Register(RemoteCalls& calls, const CallCatalogue& catalogue,
                                  Body<T> (*bodyFor)(std::string_view)) {
    for (const CatalogueCall& call : catalogue.calls) {
        const CatalogueCall* entry = &call;
        const CallCatalogue* owner = &catalogue;
        const Body<T> body = bodyFor(call.name);
        const auto authority =
            call.kind == RemoteCallKind::Command ? RequiresAuthority::Yes : RequiresAuthority::No;
        calls.Register(
            catalogue.className, call.name, call.kind, authority,
            [entry, owner, body](RemoteCallTarget& target, NetworkReader& reader, ConnectionId sender) {
                auto& behaviour = dynamic_cast<NetworkBehaviour&>(target);
                Receive(
                    *entry, behaviour.isClient(), behaviour.isServer(), reader,
                    [&]() -> T& { return dynamic_cast<T&>(target); },
                    [&](T& typed, Arguments& arguments) {
                        if (body)
                            body(typed, arguments);
                        if (entry->kind == RemoteCallKind::Command && Observer())
                            Observer()(behaviour, *owner, *entry, arguments, sender);
                    });
            });
    }
}

} // namespace orvane
