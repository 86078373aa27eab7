#pragma once

#include "link/RemoteCallCatalogue.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/net/WriterPool.h"

namespace orvane {

// A networked component whose calls come from a shared catalogue (its class's `kCalls`). Its
// senders write their arguments with the catalogue's encodings into a pooled buffer and hand it to
// the library on the reliable channel: a command requiring authority, or a client call that
// includes the owner. A call the catalogue does not list, or arguments it does not take, do not
// compile.
//
//   controller.Send<"CmdAddNote">(std::string("Note"), std::string("Pupils equal"));
class CatalogueBehaviour : public NetworkBehaviour {
protected:
    template <const auto& table, CallName name, typename... Values>
    requires CatalogueSendable<table, name, Values...>
    void SendCall(const Values&... values) {
        constexpr const CatalogueCall& call = EntryOf<table, name>();
        PooledWriter writer = WriterPool::Shared().Borrow();
        WriteCallArguments<table, name>(*writer, values...);
        if constexpr (call.kind == RemoteCallKind::Command)
            SendCommandInternal(table.className, call.name, *writer, Channel::Reliable,
                                RequiresAuthority::Yes);
        else
            SendRPCInternal(table.className, call.name, *writer, Channel::Reliable, true);
    }
};

} // namespace orvane
