#pragma once

#include "link/RemoteCallCatalogue.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/net/WriterPool.h"

namespace orvane {

// A networked component whose calls come from a shared catalogue. Its senders write their
// arguments with the catalogue's encodings into a pooled buffer and hand it to the library on the
// reliable channel: a command requiring authority, or a client call that includes the owner.
class CatalogueBehaviour : public NetworkBehaviour {
protected:
    template <typename... Args>
    void Send(std::string_view className, std::string_view call, RemoteCallKind kind, const Args&... args) {
        PooledWriter writer = WriterPool::Shared().Borrow();
        (WriteArgument(*writer, args), ...);
        if (kind == RemoteCallKind::Command)
            SendCommandInternal(className, call, *writer, Channel::Reliable, RequiresAuthority::Yes);
        else
            SendRPCInternal(className, call, *writer, Channel::Reliable, true);
    }
};

} // namespace orvane
