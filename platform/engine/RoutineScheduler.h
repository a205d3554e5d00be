#pragma once

#include "platform/engine/Routine.h"

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

namespace Engine {
class Component;
}

namespace Engine::detail {

// Runs the routines of every component. Each running routine is a task in a
// slot; waits park a (slot, serial) reference in one of the queues, so a
// stopped routine's leftovers are recognised and skipped. Per frame the cost
// is the routines that resume, not the ones that wait on time.
class RoutineScheduler {
public:
    RoutineScheduler();
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    RoutineHandle Start(Component& owner, Routine routine);
    // Stops the routine when it runs (and, given an owner, belongs to it).
    bool Stop(const RoutineHandle& handle, const Component* owner);
    void StopAllOf(Component& owner);
    // The owner is going away for good: stop what is left and forget it.
    void Orphan(Component& owner);
    bool IsRunning(const RoutineHandle& handle) const;
    std::size_t runningCount() const { return m_running; }
    // Entries held in the wait queues, those left by routines stopped since included.
    std::size_t queuedWaitCount() const;

    // Frame phases: after updates, and after late updates.
    void RunFramePhase();
    void RunEndOfFrame();
    // Stops every routine.
    void StopAll();

    // Used by the awaitables.
    void WaitNextFrame(std::uint32_t task);
    void WaitScaled(std::uint32_t task, double seconds);
    void WaitRealtime(std::uint32_t task, double seconds);
    void WaitEndOfFrame(std::uint32_t task);
    void WaitCondition(std::uint32_t task, std::function<bool()> predicate, bool resumeWhen);
    bool WaitRoutine(std::uint32_t task, const RoutineHandle& target);
    void SetLeaf(std::uint32_t task, RoutineCoroutine leaf);

private:
    struct TaskRef {
        std::uint32_t slot;
        std::uint64_t serial;
    };
    // What a suspended task waits on, where its stop leaves an entry behind.
    enum class Wait : std::uint8_t { Other, Scaled, Realtime, Routine };
    struct Task {
        RoutineCoroutine root;
        RoutineCoroutine leaf;  // innermost nested routine, the one to resume
        Component* owner = nullptr;
        std::uint64_t serial = 0;  // 0: free slot
        std::int64_t lastStepFrame = -1;
        std::uint32_t ownerIndex = 0;
        bool running = false;
        bool stopRequested = false;
        Wait wait = Wait::Other;
        TaskRef waitTarget{0, 0};      // the routine it waits for (Wait::Routine)
        std::vector<TaskRef> waiters;  // routines waiting for this one to end
        std::size_t deadWaiters = 0;   // of those, how many were stopped since
    };
    struct Timed {
        double due;
        TaskRef ref;
    };
    // Timed waits bucketed by due time (1/BUCKETS_PER_SECOND s each), so a
    // frame only touches the buckets that are due; within a bucket, in the
    // order the waits began.
    struct TimedList {
        std::map<std::int64_t, std::vector<Timed>> buckets;
        // The bucket last added to: most waits of a frame land in the same one.
        std::int64_t lastKey = -1;
        std::vector<Timed>* last = nullptr;
        std::size_t size = 0;  // entries in the buckets
        std::size_t dead = 0;  // of those, about how many belong to stopped routines
    };
    struct Condition {
        TaskRef ref;
        std::function<bool()> predicate;
        bool resumeWhen;
    };

    Task* Live(const TaskRef& ref);
    const Task* Live(const TaskRef& ref) const;
    TaskRef RefOf(std::uint32_t slot) const;
    // Resumes the task unless it already stepped this frame (then it waits for the
    // next). An end-of-frame resume may follow a step in the same frame.
    void Resume(const TaskRef& ref, bool atEndOfFrame = false);
    // Its owner goes at the end of the frame: its waits are not over meanwhile.
    static bool Held(const Task& t);
    // One step; the caller holds a World::Scope.
    void Step(std::uint32_t slot);
    void Finish(std::uint32_t slot);
    void RunTimed(TimedList& list, double now);
    void AddTimed(TimedList& list, double due, const TaskRef& ref);
    // A wait was left behind by a stop; sweeps the list once such entries outnumber the rest.
    void LeftBehind(TimedList& list);
    void LeftBehind(Task& target);
    void RunConditions();

    std::vector<Task> m_tasks;
    std::vector<std::uint32_t> m_freeSlots;
    std::size_t m_running = 0;
    std::vector<TaskRef> m_nextFrame;
    std::vector<TaskRef> m_batch;
    std::vector<TaskRef> m_endOfFrame;
    std::vector<TaskRef> m_endBatch;
    TimedList m_scaled;
    TimedList m_realtime;
    std::vector<Timed> m_keep;                // scratch for RunTimed
    std::vector<std::vector<Timed>> m_spare;  // emptied buckets, reused for their capacity
    std::vector<Condition> m_conditions;
    std::int64_t m_frame = 0;  // the frame being run (or the last one, between frames)
};

}  // namespace Engine::detail
