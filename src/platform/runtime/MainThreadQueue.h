#pragma once

#include "platform/runtime/UniqueFunction.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <source_location>
#include <vector>

namespace orvane {

// The one door from other threads into the scene: post a closure from any thread; the frame
// loop runs it on the main thread at the start of the next frame. Posting wakes a sleeping loop.
// Closures should hold scene objects weakly (Ref) and skip those that died. A worker that reports
// to an owner gets its callbacks from a MainThreadBinding, which posts here and skips an owner
// (or a session of it) that has ended.
//
//   transportThread: queue.Post([ref, bytes = std::move(bytes)]() mutable {
//       if (auto* client = ref.get()) client->Receive(bytes);
//   });
class MainThreadQueue {
public:
    using Task = UniqueFunction<void()>;

    void Post(Task task, std::source_location from = std::source_location::current());

    // Runs the tasks posted before the call, in order; tasks they post wait for the next drain.
    // A throwing task is logged with where it was posted, and the rest still run. Main thread.
    size_t Drain();

    // Blocks until a task is posted or the timeout passes; for the idle loop.
    void WaitForPost(std::chrono::nanoseconds timeout);
    bool Empty() const;

    // Called (on the posting thread) after each post, e.g. to wake a window's event wait.
    void SetWakeHandler(std::function<void()> wake);

private:
    struct Posted {
        Task task;
        std::source_location from;
    };

    mutable std::mutex _mutex;
    std::condition_variable _posted;
    std::vector<Posted> _tasks;
    std::vector<Posted> _running;
    std::function<void()> _wake;
};

} // namespace orvane
