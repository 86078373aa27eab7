#pragma once

#include "platform/runtime/MainThreadQueue.h"

#include <memory>
#include <utility>

namespace orvane {

// The one way a worker thread calls back into the main thread: a callback, handed to the worker
// already bound, that posts the event to the MainThreadQueue and reaches its owner only while the
// binding lives. Owners make one binding per session (a connection, a listening socket, a played
// stream): when the session ends they drop it, and every event still waiting in the queue for it
// is skipped, so a late event from a stopped session can never reach a newer one or a freed owner.
//
// Bind and the destructor: main thread. The callbacks Bind returns: any thread. The queue must
// outlive the callbacks.
//
//   _binding = std::make_unique<MainThreadBinding<NetworkClient>>(queue, *this);
//   EnetTransport::Connect(uri, options, _binding->Bind<TransportEvent>(&NetworkClient::Handle));
template <typename Owner> class MainThreadBinding {
public:
    MainThreadBinding(MainThreadQueue& queue, Owner& owner)
        : _queue(queue), _owner(std::make_shared<Owner*>(&owner)) {}
    MainThreadBinding(const MainThreadBinding&) = delete;
    MainThreadBinding& operator=(const MainThreadBinding&) = delete;

    template <typename Event> std::function<void(Event)> Bind(void (Owner::*handle)(Event)) {
        return [queue = &_queue, weak = std::weak_ptr<Owner*>(_owner), handle](Event event) {
            queue->Post([weak, handle, event = std::move(event)]() mutable {
                if (const std::shared_ptr<Owner*> owner = weak.lock())
                    ((**owner).*handle)(std::move(event));
            });
        };
    }

private:
    MainThreadQueue& _queue;
    std::shared_ptr<Owner*> _owner;
};

} // namespace orvane
