#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

// Tells every thread of the simulator to finish: waits end early once Raise is called.
namespace orvane {

class StopSignal {
public:
    void Raise() {
        {
            std::lock_guard lock(_mutex);
            _raised = true;
        }
        _changed.notify_all();
    }

    // Waits until `deadline`; false when the signal was raised (before or during the wait).
    bool WaitUntil(std::chrono::steady_clock::time_point deadline) {
        std::unique_lock lock(_mutex);
        return !_changed.wait_until(lock, deadline, [this] { return _raised; });
    }

private:
    std::mutex _mutex;
    std::condition_variable _changed;
    bool _raised = false;
};

} // namespace orvane
