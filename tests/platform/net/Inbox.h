#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace orvane {

// Collects what a worker thread hands over, so a test can wait for it with a watchdog: a wait that
// is not satisfied within `limit` returns false instead of hanging the test.
template <typename T> class Inbox {
public:
    void Post(T item) {
        {
            std::lock_guard lock(_mutex);
            _items.push_back(std::move(item));
        }
        _changed.notify_all();
    }

    // Waits until at least `count` items have arrived.
    bool WaitForCount(std::size_t count, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
        std::unique_lock lock(_mutex);
        return _changed.wait_for(lock, limit, [&] { return _items.size() >= count; });
    }

    std::vector<T> Items() const {
        std::lock_guard lock(_mutex);
        return _items;
    }

private:
    mutable std::mutex _mutex;
    std::condition_variable _changed;
    std::vector<T> _items;
};

} // namespace orvane
