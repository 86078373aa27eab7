#pragma once

#include "platform/runtime/Clock.h"
#include "platform/runtime/Ref.h"
#include "platform/runtime/Routine.h"

#include <optional>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

class Component;
class Scene;

// Delayed calls by operation name and running routines, both owned by components. A delayed call
// fires in the first timers phase at or after its due time, if its component still exists; a
// routine ends with its component. Main thread only.
class Scheduler {
public:
    explicit Scheduler(Scene& scene) : _scene(scene) {}
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    void Invoke(Component& target, std::string_view operation, Duration dueAt, std::source_location from);
    // An empty operation cancels every delayed call of the target.
    void CancelInvoke(const Component& target, std::string_view operation);
    bool IsInvoking(const Component& target, std::string_view operation) const;

    // Runs the routine up to its first wait at once; it is resumed by Run afterwards.
    RoutineHandle StartRoutine(Component& owner, Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopRoutinesOf(const Component& owner);
    size_t routineCount() const;

    // Asks for a frame at or after `at` although nothing else may be due then: for components
    // that act from a per-frame hook at a time of their own (a request interval, a script). One
    // request per component, a later one replacing it; it lapses with the first frame that
    // begins at or after its time.
    void RequestFrameAt(const Component& requester, Duration at);
    // A frame begins at `now`: the frame requests it serves lapse.
    void BeginFrame(Duration now);

    // Fires due delayed calls (in due order), then resumes routines whose wait is over.
    void Run();

    // The earliest time something here is due: now when a routine waits for a frame or a
    // condition, nothing when idle. For the window loop's sleep.
    std::optional<Duration> NextDeadline() const;

private:
    struct Timer {
        Ref<Component> target;
        std::string operation;
        Duration dueAt;
        uint64_t sequence;
        std::source_location from;
    };
    struct FrameRequest {
        ObjectId requester;
        Duration at;
    };
    struct Running {
        uint64_t id;
        Ref<Component> owner;
        Routine::Handle handle;
        bool finished = false;
    };

    // Resumes one step; marks the routine finished when it returns, throws or was stopped.
    void Step(Running& routine);
    bool Ready(Running& routine);
    void Compact();

    Scene& _scene;
    std::vector<Timer> _timers;
    std::vector<Running> _routines;
    std::vector<FrameRequest> _frameRequests;
    uint64_t _nextSequence = 0;
    uint64_t _nextRoutineId = 1;
    uint64_t _stepping = 0; // id of the innermost routine being resumed, 0 when none
};

} // namespace orvane
