#pragma once

#include "platform/runtime/Clock.h"

#include <coroutine>
#include <exception>
#include <functional>
#include <utility>

namespace orvane {

// What a routine waits for between its steps.
struct WaitForSeconds {
    double seconds;
};
struct WaitUntil {
    std::function<bool()> predicate;
};
// Resumes on the next frame.
struct NextFrame {};

// A cooperative routine: a C++20 coroutine that runs on the main thread, a step per resumption.
// Start it with Component::StartCoroutine; it runs at once up to its first wait, then the scene
// resumes it in the timers-and-routines phase of the frame in which its wait is over. It stops
// when it returns, when stopped, or when its component is destroyed or its object switched off.
//
//   Routine Blink() {
//       co_await WaitForSeconds{0.8};
//       label->text = "ready";
//   }
class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    enum class WaitKind { None, Time, Predicate, Frame };

    struct promise_type {
        WaitKind waitKind = WaitKind::None;
        Duration wakeAt{0};
        uint64_t wakeFrame = 0;
        std::function<bool()> predicate;
        std::exception_ptr failure;

        // Set by the scheduler before each resumption.
        Duration now{0};
        uint64_t frame = 0;

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { failure = std::current_exception(); }

        std::suspend_always await_transform(WaitForSeconds wait) {
            waitKind = WaitKind::Time;
            wakeAt = now + SecondsToDuration(wait.seconds);
            return {};
        }
        std::suspend_always await_transform(WaitUntil wait) {
            waitKind = WaitKind::Predicate;
            predicate = std::move(wait.predicate);
            return {};
        }
        std::suspend_always await_transform(NextFrame) {
            waitKind = WaitKind::Frame;
            wakeFrame = frame + 1;
            return {};
        }
    };

    Routine(Routine&& other) noexcept : _handle(std::exchange(other._handle, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            Reset();
            _handle = std::exchange(other._handle, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    // Hands the coroutine frame to the scheduler.
    Handle Release() { return std::exchange(_handle, {}); }

private:
    explicit Routine(Handle handle) : _handle(handle) {}
    void Reset() {
        if (_handle)
            _handle.destroy();
        _handle = {};
    }

    Handle _handle;
};

// Names a started routine, for StopCoroutine. Zero is "none".
struct RoutineHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    friend bool operator==(RoutineHandle, RoutineHandle) = default;
};

} // namespace orvane
