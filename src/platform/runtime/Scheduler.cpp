/*
 * Runs delayed calls and coroutines for components and tells when the next frame is needed. Run
 * fires the due calls first, then steps the routines whose wait is over; StartRoutine makes the
 * first step itself and keeps the routine only if it is still waiting. The scheduler owns the
 * coroutine frames it takes over and must destroy each one. During a step `_stepping` is non-zero,
 * and stopping a routine then only marks it, because destroying a suspended caller's frame or
 * shifting the list would break the step under way.
 */
#include "platform/runtime/Scheduler.h"

#include "platform/device/Log.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/Scene.h"

#include <algorithm>

namespace orvane {

Scheduler::~Scheduler() {
    for (auto& routine : _routines)
        routine.handle.destroy();
}

void Scheduler::Invoke(Component& target, std::string_view operation, Duration dueAt,
                       std::source_location from) {
    // The sequence number keeps calls due at the same time in the order they were scheduled.
    _timers.push_back({Ref<Component>(target), std::string(operation), dueAt, _nextSequence++, from});
}

void Scheduler::CancelInvoke(const Component& target, std::string_view operation) {
    std::erase_if(_timers, [&](const Timer& timer) {
        // Compared by id and not through the ref, because EndLife unregisters the component before
        // it cancels its calls.
        return timer.target.id() == target.instanceId() &&
               (operation.empty() || timer.operation == operation);
    });
}

bool Scheduler::IsInvoking(const Component& target, std::string_view operation) const {
    return std::any_of(_timers.begin(), _timers.end(), [&](const Timer& timer) {
        return timer.target.id() == target.instanceId() &&
               (operation.empty() || timer.operation == operation);
    });
}

void Scheduler::RequestFrameAt(const Component& requester, Duration at) {
    // A requester has one request at a time; a new one replaces the old, even with a later time.
    for (FrameRequest& request : _frameRequests)
        if (request.requester == requester.instanceId()) {
            request.at = at;
            return;
        }
    _frameRequests.push_back({requester.instanceId(), at});
}

void Scheduler::BeginFrame(Duration now) {
    std::erase_if(_frameRequests, [now](const FrameRequest& request) { return request.at <= now; });
}

RoutineHandle Scheduler::StartRoutine(Component& owner, Routine routine) {
    Running running{_nextRoutineId++, Ref<Component>(owner), routine.Release()};
    // A routine that was moved from holds no coroutine, and the caller gets the "none" handle.
    if (!running.handle)
        return {};
    // The routine joins the list only after this step, so one that never waits is not listed at
    // all. Its id is still returned, and stopping it then matches nothing.
    Step(running);
    if (running.finished) {
        running.handle.destroy();
        return {running.id};
    }
    _routines.push_back(running);
    return {running.id};
}

void Scheduler::StopRoutine(RoutineHandle handle) {
    for (auto& routine : _routines)
        if (routine.id == handle.id)
            routine.finished = true;
    if (_stepping == 0)
        Compact();
}

void Scheduler::StopRoutinesOf(const Component& owner) {
    for (auto& routine : _routines)
        if (routine.owner.id() == owner.instanceId())
            routine.finished = true;
    if (_stepping == 0)
        Compact();
}

size_t Scheduler::routineCount() const {
    return static_cast<size_t>(std::count_if(_routines.begin(), _routines.end(),
                                             [](const Running& routine) { return !routine.finished; }));
}

void Scheduler::Run() {
    const Duration now = _scene.now();
    // Due calls are moved out before any of them runs, so an operation may schedule more without
    // disturbing the loop. Those wait for a later Run, even with no delay.
    std::vector<Timer> due;
    std::erase_if(_timers, [&](Timer& timer) {
        if (timer.dueAt > now)
            return false;
        due.push_back(std::move(timer));
        return true;
    });
    // Calls due at 2 s with sequence 5, 2 s with 3 and 1 s with 9 run in the order 9, 3, 5.
    std::sort(due.begin(), due.end(), [](const Timer& a, const Timer& b) {
        return a.dueAt != b.dueAt ? a.dueAt < b.dueAt : a.sequence < b.sequence;
    });
    for (auto& timer : due) {
        Component* target = timer.target.get();
        if (!target)
            continue;
        if (!_scene.CallOperation(*target, timer.operation))
            log::Error("Trying to Invoke method: {}.{} couldn't be called (scheduled at {}:{})",
                       target->typeName(), timer.operation, timer.from.file_name(), timer.from.line());
    }

    // Routines started during this walk already ran their first step; they wait for the next frame.
    const size_t count = _routines.size();
    for (size_t i = 0; i < count; ++i) {
        if (_routines[i].finished)
            continue;
        if (!_routines[i].owner) {
            _routines[i].finished = true;
            continue;
        }
        if (Ready(_routines[i]))
            Step(_routines[i]); // may append to _routines: index, do not hold references across it
    }
    Compact();
}

bool Scheduler::Ready(Running& routine) {
    auto& promise = routine.handle.promise();
    switch (promise.waitKind) {
    case Routine::WaitKind::None:
        return true;
    case Routine::WaitKind::Time:
        return _scene.now() >= promise.wakeAt;
    case Routine::WaitKind::Frame:
        // A NextFrame wait made in frame 10 sets wakeFrame to 11, so the routine cannot run twice
        // in frame 10.
        return _scene.frameCount() >= promise.wakeFrame;
    case Routine::WaitKind::Predicate: {
        bool ready = false;
        // Guarded swallows the exception, so failure is assumed and cleared only once the
        // predicate has returned.
        bool failed = true;
        _scene.Guarded(routine.owner.get(), "routine condition", [&] {
            ready = promise.predicate();
            failed = false;
        });
        if (failed)
            routine.finished = true; // a throwing condition ends the routine
        return ready && !failed;
    }
    }
    return true;
}

void Scheduler::Step(Running& routine) {
    const uint64_t id = routine.id;
    // The handle and id are copied because the resumed code may grow the list and leave `routine`
    // dangling.
    const Routine::Handle handle = routine.handle;
    auto& promise = handle.promise();
    promise.waitKind = Routine::WaitKind::None;
    // The promise works out its next wake time and frame from these two values, so they must be
    // set before resuming.
    promise.now = _scene.now();
    promise.frame = _scene.frameCount();
    const uint64_t outer = std::exchange(_stepping, id); // a step may start and run another routine
    handle.resume();
    // Restoring the outer id keeps the outer step protected: if routine 4 starts routine 7, the
    // value goes 0, 4, 7, 4, 0.
    _stepping = outer;

    // `routine` may have moved if the step started another routine; look it up again.
    auto it = std::find_if(_routines.begin(), _routines.end(), [&](const Running& r) { return r.id == id; });
    // During the first step the routine is not in the list yet, and the reference from
    // StartRoutine is still good.
    Running& current = it != _routines.end() ? *it : routine;
    if (promise.failure) {
        auto failure = std::exchange(promise.failure, nullptr);
        // Rethrown inside Guarded so that it is logged like a failing hook.
        _scene.Guarded(current.owner.get(), "routine", [&] { std::rethrow_exception(failure); });
        current.finished = true;
    }
    if (handle.done())
        current.finished = true;
}

void Scheduler::Compact() {
    std::erase_if(_routines, [](Running& routine) {
        if (!routine.finished)
            return false;
        routine.handle.destroy();
        return true;
    });
}

// Gives the earliest time at which something needs a frame, or nothing when no work is waiting.
std::optional<Duration> Scheduler::NextDeadline() const {
    std::optional<Duration> next;
    auto consider = [&](Duration at) {
        if (!next || at < *next)
            next = at;
    };
    for (const auto& timer : _timers)
        consider(timer.dueAt);
    for (const auto& request : _frameRequests)
        consider(request.at);
    for (const auto& routine : _routines) {
        if (routine.finished)
            continue;
        const auto& promise = routine.handle.promise();
        // Waits other than a timed one have no known end, so they count as due now: with now at 2
        // s and a timer at 5 s, one NextFrame routine makes the result 2 s.
        consider(promise.waitKind == Routine::WaitKind::Time ? promise.wakeAt : _scene.now());
    }
    return next;
}

} // namespace orvane
