/*
 * Tasks gather in _tasks under the mutex and run from _running without it. A task may therefore
 * post again, and other threads can post while a long one runs.
 */
#include "platform/runtime/MainThreadQueue.h"

#include "platform/device/Log.h"

namespace orvane {

void MainThreadQueue::Post(Task task, std::source_location from) {
    // Copied under the lock but called after it is released, so a handler that calls back into the
    // queue cannot deadlock.
    std::function<void()> wake;
    {
        std::lock_guard lock(_mutex);
        _tasks.push_back({std::move(task), from});
        wake = _wake;
    }
    _posted.notify_one();
    if (wake)
        wake();
}

size_t MainThreadQueue::Drain() {
    {
        std::lock_guard lock(_mutex);
        // _running was left empty by the last drain, so the swap gives posters an empty list and
        // fixes this batch.
        _running.swap(_tasks);
    }
    const size_t count = _running.size();
    for (auto& posted : _running) {
        try {
            posted.task();
        } catch (const std::exception& failure) {
            log::Error("task posted at {}:{} failed: {}", posted.from.file_name(), posted.from.line(),
                       failure.what());
        } catch (...) {
            log::Error("task posted at {}:{} failed: unknown exception", posted.from.file_name(),
                       posted.from.line());
        }
    }
    _running.clear(); // keeps its capacity: no allocation per frame in steady state
    return count;
}

void MainThreadQueue::WaitForPost(std::chrono::nanoseconds timeout) {
    std::unique_lock lock(_mutex);
    // The predicate returns at once when tasks already wait, and ignores spurious wake-ups.
    _posted.wait_for(lock, timeout, [&] { return !_tasks.empty(); });
}

bool MainThreadQueue::Empty() const {
    std::lock_guard lock(_mutex);
    return _tasks.empty();
}

void MainThreadQueue::SetWakeHandler(std::function<void()> wake) {
    std::lock_guard lock(_mutex);
    _wake = std::move(wake);
}

} // namespace orvane
