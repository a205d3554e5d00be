/*
 * Runs coroutines from reusable slots in m_tasks. Start gives a routine a slot and takes its first
 * step; each wait then queues a slot-and-serial reference, which RunFramePhase or RunEndOfFrame
 * later turns back into a step. Finish frees the slot but leaves queued references behind, and
 * Live weeds them out by serial, so a stop never has to search a queue. Steps, predicates and
 * frame destructors run user code that may start or stop routines, so a reference into m_tasks
 * must be fetched again after any of them.
 */
#include "platform/engine/RoutineScheduler.h"

#include "platform/device/Log.h"
#include "platform/engine/Time.h"
#include "platform/engine/World.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <string>

namespace Engine::detail {

namespace {

// Timed waits end when the clock is this close to the due time, so sums of
// float frame steps do not cost a whole extra frame.
constexpr double DUE_TOLERANCE = 1e-6;
// Timed waits are grouped by 1/64 second: due times 2.50 and 2.51 give 160 and 160.64, so both
// land in bucket 160.
constexpr double BUCKETS_PER_SECOND = 64.0;
// Below this many left-behind entries a queue is not worth sweeping.
constexpr std::size_t SWEEP_MINIMUM = 64;

// Never reset: a handle from before an engine reset never names a newer routine.
std::uint64_t s_nextSerial = 1;

// The world's scheduler, reached without going through the world on every wait.
RoutineScheduler* s_active = nullptr;

RoutineScheduler& Scheduler() {
    return s_active ? *s_active : World::Get().routines();
}

std::string OwnerName(const Component* owner) {
    if (!owner || !owner->IsAlive()) return "(gone)";
    return owner->name();
}

// Rethrowing is how the stored exception gets inspected. The pointer must not be null; Step checks
// that before calling.
std::string Describe(const std::exception_ptr& ex) {
    try {
        std::rethrow_exception(ex);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "non-standard exception";
    }
}

// NaN and negative waits become 0, which keeps due times non-negative as AddTimed requires. A wait
// of 0 still takes a frame, because RunTimed skips a routine that has already stepped in the
// current one.
double SanitiseSeconds(double seconds) {
    if (std::isnan(seconds)) {
        Platform::Log::Warning("engine", "routine waits NaN seconds; waiting one frame instead");
        return 0.0;
    }
    return seconds < 0.0 ? 0.0 : seconds;
}

}  // namespace

void AwaitNextFrame(std::uint32_t task) {
    Scheduler().WaitNextFrame(task);
}
void AwaitScaledSeconds(std::uint32_t task, double seconds) {
    Scheduler().WaitScaled(task, seconds);
}
void AwaitRealtimeSeconds(std::uint32_t task, double seconds) {
    Scheduler().WaitRealtime(task, seconds);
}
void AwaitEndOfFrame(std::uint32_t task) {
    Scheduler().WaitEndOfFrame(task);
}
void AwaitCondition(std::uint32_t task, std::function<bool()> predicate, bool resumeWhen) {
    Scheduler().WaitCondition(task, std::move(predicate), resumeWhen);
}
bool AwaitRoutine(std::uint32_t task, const RoutineHandle& target) {
    return Scheduler().WaitRoutine(task, target);
}
void SetLeaf(std::uint32_t task, RoutineCoroutine leaf) {
    Scheduler().SetLeaf(task, leaf);
}

RoutineScheduler::RoutineScheduler() {
    s_active = this;
}

RoutineScheduler::~RoutineScheduler() {
    // Owners may already be gone here; only the frames are left to free.
    for (auto& t : m_tasks)
        t.owner = nullptr;
    StopAll();
    // Another scheduler may have made itself active since, and its pointer must stay.
    if (s_active == this) s_active = nullptr;
}

// Serial 0 marks a free slot, so it never matches. A slot taken over by a newer routine carries a
// different serial, which makes old references read as dead.
RoutineScheduler::Task* RoutineScheduler::Live(const TaskRef& ref) {
    if (ref.slot >= m_tasks.size() || ref.serial == 0) return nullptr;
    Task& t = m_tasks[ref.slot];
    return t.serial == ref.serial ? &t : nullptr;
}

const RoutineScheduler::Task* RoutineScheduler::Live(const TaskRef& ref) const {
    return const_cast<RoutineScheduler*>(this)->Live(ref);
}

// An unknown slot gets serial 0, a reference that Live rejects.
RoutineScheduler::TaskRef RoutineScheduler::RefOf(std::uint32_t slot) const {
    return TaskRef{slot, slot < m_tasks.size() ? m_tasks[slot].serial : 0};
}

RoutineHandle RoutineScheduler::Start(Component& owner, Routine routine) {
    RoutineCoroutine h = routine.Release();
    if (!h) return {};
    std::uint32_t slot;
    if (!m_freeSlots.empty()) {
        slot = m_freeSlots.back();
        m_freeSlots.pop_back();
    } else {
        slot = static_cast<std::uint32_t>(m_tasks.size());
        m_tasks.emplace_back();
    }
    Task& t = m_tasks[slot];
    t.root = t.leaf = h;
    t.owner = &owner;
    t.serial = s_nextSerial++;
    // The routine's position in its owner's list is remembered so that Finish can remove it
    // without a search.
    t.ownerIndex = static_cast<std::uint32_t>(owner.m_routines.size());
    owner.m_routines.push_back(slot);
    h.promise().task = slot;
    ++m_running;
    // Built before the step: a routine that ends in its first step has its slot cleared, and the
    // serial would then read 0. The caller gets a handle that is already not running.
    const RoutineHandle handle(slot, t.serial);
    World::Scope scope;
    m_frame = Time::frameCount();
    Step(slot);
    return handle;
}

// Includes waits left by stopped routines that have not been swept yet, so the count can exceed
// the number of waiting routines.
std::size_t RoutineScheduler::queuedWaitCount() const {
    std::size_t n = m_scaled.size + m_realtime.size + m_nextFrame.size() + m_endOfFrame.size() +
                    m_conditions.size();
    for (const Task& t : m_tasks)
        n += t.waiters.size();
    return n;
}

bool RoutineScheduler::IsRunning(const RoutineHandle& handle) const {
    return Live(TaskRef{handle.slot(), handle.serial()}) != nullptr;
}

// A null owner matches any routine; otherwise only the owner's own routines can be stopped.
bool RoutineScheduler::Stop(const RoutineHandle& handle, const Component* owner) {
    const TaskRef ref{handle.slot(), handle.serial()};
    Task* t = Live(ref);
    if (!t || (owner && t->owner != owner)) return false;
    if (t->running) {
        // It is on the call stack: it finishes at its next wait and never resumes.
        t->stopRequested = true;
        return true;
    }
    World::Scope scope;
    Finish(ref.slot);
    return true;
}

void RoutineScheduler::StopAllOf(Component& owner) {
    if (owner.m_routines.empty()) return;
    // Works on a copy because Finish reorders the owner's list. The serial is read just before
    // each stop, and the owner check spares a slot that was reused for another component in
    // between.
    const std::vector<std::uint32_t> slots = owner.m_routines;
    for (std::uint32_t slot : slots)
        Stop(RoutineHandle(slot, RefOf(slot).serial), &owner);
}

// Cuts the tie to an owner that is going away. With the owner set to null, the later Finish of a
// routine still on the call stack does not touch the owner's list.
void RoutineScheduler::Orphan(Component& owner) {
    StopAllOf(owner);
    // Left: routines on the call stack, already told to stop.
    for (std::uint32_t slot : owner.m_routines)
        m_tasks[slot].owner = nullptr;
    owner.m_routines.clear();
}

void RoutineScheduler::StopAll() {
    // Destructors of stopped routines may start new ones; a few passes catch those.
    for (int pass = 0; pass < 8 && m_running > 0; ++pass) {
        // The size is read again on each turn, since a destructor run by Finish may add slots.
        for (std::uint32_t slot = 0; slot < m_tasks.size(); ++slot) {
            Task& t = m_tasks[slot];
            if (t.serial == 0) continue;
            if (t.running) {
                t.stopRequested = true;
            } else {
                Finish(slot);
            }
        }
    }
    m_nextFrame.clear();
    m_endOfFrame.clear();
    m_scaled = {};
    m_realtime = {};
    m_spare.clear();
    m_batch.clear();
    m_endBatch.clear();
    m_conditions.clear();
}

bool RoutineScheduler::Held(const Task& t) {
    return t.owner && t.owner->m_parked;
}

// Counts one more dead entry and sweeps once there are at least 64 and they make up more than half
// the list. With 100 entries the 64th dead one triggers it (128 > 100); with 200 it takes 101. The
// cost of a sweep is thus spread over many stops.
void RoutineScheduler::LeftBehind(TimedList& list) {
    ++list.dead;
    if (list.dead < SWEEP_MINIMUM || list.dead * 2 <= list.size) return;
    list.size = 0;
    for (auto it = list.buckets.begin(); it != list.buckets.end();) {
        std::erase_if(it->second, [this](const Timed& e) { return !Live(e.ref); });
        if (it->second.empty()) {
            if (m_spare.size() < 8) m_spare.push_back(std::move(it->second));
            it = list.buckets.erase(it);
        } else {
            list.size += it->second.size();
            ++it;
        }
    }
    list.dead = 0;
    // The cached bucket may have been erased above, so the next AddTimed must look its bucket up
    // again.
    list.lastKey = -1;
    list.last = nullptr;
}

// The same rule as for timed lists, applied to the routines waiting on one target.
void RoutineScheduler::LeftBehind(Task& target) {
    ++target.deadWaiters;
    if (target.deadWaiters < SWEEP_MINIMUM || target.deadWaiters * 2 <= target.waiters.size())
        return;
    std::erase_if(target.waiters, [this](const TaskRef& w) { return !Live(w); });
    target.deadWaiters = 0;
}

void RoutineScheduler::Finish(std::uint32_t slot) {
    Task& t = m_tasks[slot];
    RoutineCoroutine leaf = t.leaf;
    std::vector<TaskRef> waiters = std::move(t.waiters);
    const Wait wait = t.wait;
    const TaskRef waitTarget = t.waitTarget;
    if (Component* owner = t.owner) {
        // Removes the slot by moving the last one into its place. Finishing slot 5 in [5, 7, 9]
        // gives [9, 7], and task 9 now records index 0.
        auto& list = owner->m_routines;
        const std::uint32_t moved = list.back();
        list[t.ownerIndex] = moved;
        m_tasks[moved].ownerIndex = t.ownerIndex;
        list.pop_back();
    }
    // The slot is freed before any frame is destroyed, so destructors see the routine as ended and
    // may start another in the same slot. All that is needed below was copied out first; t must
    // not be used for the old routine from here on.
    m_tasks[slot] = Task{};
    m_freeSlots.push_back(slot);
    --m_running;
    // A stop leaves its wait queued; the queue is swept now and then so that
    // many stopped long waits do not pile up.
    switch (wait) {
        case Wait::Scaled:
            LeftBehind(m_scaled);
            break;
        case Wait::Realtime:
            LeftBehind(m_realtime);
            break;
        case Wait::Routine:
            if (Task* target = Live(waitTarget)) LeftBehind(*target);
            break;
        // The other queues are walked in full on every pass, which drops dead entries without any
        // counting.
        case Wait::Other:
            break;
    }
    // Innermost first; destructors of the routines' locals run here.
    for (RoutineCoroutine h = leaf; h;) {
        RoutineCoroutine parent = h.promise().parent;
        h.destroy();
        h = parent;
    }
    for (const TaskRef& w : waiters)
        m_nextFrame.push_back(w);
}

void RoutineScheduler::Step(std::uint32_t slot) {
    {
        Task& t = m_tasks[slot];
        t.running = true;
        t.lastStepFrame = m_frame;
        // Any earlier wait is over once the routine steps. The wait functions set it again if the
        // routine parks in a timed queue or on another routine.
        t.wait = Wait::Other;
    }
    // Resumes the innermost coroutine directly. When a nested one ends while its parent is
    // suspended on it, the loop climbs to the parent, whose await_resume frees the child and
    // rethrows its exception there.
    RoutineCoroutine h = m_tasks[slot].leaf;
    const char* failure = nullptr;
    std::string message;
    try {
        for (;;) {
            h.resume();
            if (!h.done()) break;
            RoutinePromise& p = h.promise();
            if (p.parent && p.parentWaiting) {
                // A nested routine ended: the one awaiting it goes on in this step.
                h = p.parent;
                m_tasks[slot].leaf = h;
                continue;
            }
            break;
        }
    } catch (const std::exception& e) {
        failure = "failed";
        message = e.what();
    } catch (...) {
        failure = "failed";
        message = "non-standard exception";
    }
    // Completion is checked before a stop request, so a routine that throws after being told to
    // stop is still logged.
    Task& t = m_tasks[slot];  // the vector may have grown meanwhile
    t.running = false;
    if (t.root.done()) {
        if (auto ex = t.root.promise().exception) {
            Platform::Log::Error("engine", "routine on '{}' threw and was stopped: {}",
                                 OwnerName(t.owner), Describe(ex));
        }
        Finish(slot);
    } else if (failure) {
        Platform::Log::Error("engine", "routine on '{}' {} and was stopped: {}", OwnerName(t.owner),
                             failure, message);
        Finish(slot);
    } else if (t.stopRequested) {
        Finish(slot);
    }
}

// Puts the routine back in a queue when it can't step now. One started in frame 5 that awaits
// NextFrame is requeued by frame 5's phase, as its last step was in 5, and steps in frame 6. The
// end-of-frame pass skips that test, so a routine may step there after an update step in the same
// frame.
void RoutineScheduler::Resume(const TaskRef& ref, bool atEndOfFrame) {
    Task* t = Live(ref);
    if (!t) return;
    if (Held(*t)) {
        // Should its owner be spared after all, the wait goes on from where it was.
        (atEndOfFrame ? m_endOfFrame : m_nextFrame).push_back(ref);
        return;
    }
    if (t->running || (!atEndOfFrame && t->lastStepFrame == m_frame)) {
        m_nextFrame.push_back(ref);  // at most one step a frame
        return;
    }
    Step(ref.slot);
}

void RoutineScheduler::RunFramePhase() {
    World::Scope scope;
    m_frame = Time::frameCount();
    // Swapping leaves m_nextFrame empty, so routines that wait again during this loop queue for a
    // later phase instead of extending this one.
    m_batch.swap(m_nextFrame);
    for (std::size_t i = 0; i < m_batch.size(); ++i)
        Resume(m_batch[i]);
    m_batch.clear();
    RunTimed(m_scaled, Time::timeAsDouble());
    RunTimed(m_realtime, Time::realtimeSinceStartupAsDouble());
    RunConditions();
}

void RoutineScheduler::RunEndOfFrame() {
    if (m_endOfFrame.empty()) return;
    World::Scope scope;
    m_frame = Time::frameCount();
    m_endBatch.swap(m_endOfFrame);
    for (std::size_t i = 0; i < m_endBatch.size(); ++i)
        Resume(m_endBatch[i], true);
    m_endBatch.clear();
}

void RoutineScheduler::AddTimed(TimedList& list, double due, const TaskRef& ref) {
    // Due times are never negative, so truncation is the floor.
    const double scaled = due * BUCKETS_PER_SECOND;
    // Huge or infinite waits go into the last bucket, because converting an out-of-range double to
    // an integer is undefined.
    const std::int64_t key = scaled < static_cast<double>(std::numeric_limits<std::int64_t>::max())
                                 ? static_cast<std::int64_t>(scaled)
                                 : std::numeric_limits<std::int64_t>::max();
    // Consecutive waits often share a bucket, so the last one used is tried before the lookup.
    if (key != list.lastKey || !list.last) {
        auto [it, added] = list.buckets.try_emplace(key);
        if (added && !m_spare.empty()) {
            it->second = std::move(m_spare.back());
            m_spare.pop_back();
        }
        list.lastKey = key;
        list.last = &it->second;
    }
    list.last->push_back(Timed{due, ref});
    ++list.size;
}

// Takes out every bucket up to the current one. The last may hold entries still ahead: at now =
// 1.0 the limit key is 64, and an entry due at 1.01 is in bucket 64 too, so it is kept for later.
void RoutineScheduler::RunTimed(TimedList& list, double now) {
    const double limit = now + DUE_TOLERANCE;
    const auto limitKey = static_cast<std::int64_t>(limit * BUCKETS_PER_SECOND);
    m_keep.clear();
    while (!list.buckets.empty() && list.buckets.begin()->first <= limitKey) {
        auto it = list.buckets.begin();
        std::vector<Timed> batch = std::move(it->second);
        if (list.last == &it->second) list.last = nullptr;
        list.buckets.erase(it);
        list.size -= std::min(list.size, batch.size());
        for (const Timed& e : batch) {
            const Task* t = Live(e.ref);
            if (!t) {  // stopped meanwhile
                // A sweep during a step may already have zeroed the count, so it must not go below
                // 0.
                if (list.dead > 0) --list.dead;
                continue;
            }
            if (e.due <= limit && !t->running && t->lastStepFrame != m_frame && !Held(*t)) {
                Step(e.ref.slot);
            } else {
                // Kept aside until the loop ends; putting it straight back would refill a bucket
                // the loop is still draining, and the loop would not end.
                m_keep.push_back(e);  // not due yet, or already stepped this frame
            }
        }
        batch.clear();
        if (m_spare.size() < 8) m_spare.push_back(std::move(batch));
    }
    for (const Timed& e : m_keep)
        AddTimed(list, e.due, e.ref);
    m_keep.clear();
}

void RoutineScheduler::RunConditions() {
    if (m_conditions.empty()) return;
    const std::int64_t frame = m_frame;
    // Conditions added during this pass lie beyond n and get their first check in a later frame.
    const std::size_t n = m_conditions.size();
    bool anyDone = false;
    for (std::size_t i = 0; i < n; ++i) {
        const TaskRef ref = m_conditions[i].ref;
        Task* t = Live(ref);
        if (!t) {
            // Finished entries are only marked with serial 0 and erased after the loop, so indexes
            // stay valid during it.
            m_conditions[i].ref.serial = 0;
            anyDone = true;
            continue;
        }
        if (t->running || t->lastStepFrame == frame || Held(*t)) continue;
        const bool resumeWhen = m_conditions[i].resumeWhen;
        // Moved out: the predicate may add conditions and grow the vector.
        std::function<bool()> predicate = std::move(m_conditions[i].predicate);
        bool holds = false;
        std::string failure;
        try {
            holds = predicate();
        } catch (const std::exception& e) {
            failure = e.what();
        } catch (...) {
            failure = "non-standard exception";
        }
        if (!failure.empty()) {
            m_conditions[i].ref.serial = 0;
            anyDone = true;
            if (Task* live = Live(ref)) {
                Platform::Log::Error("engine",
                                     "wait condition of routine on '{}' threw; routine stopped: {}",
                                     OwnerName(live->owner), failure);
            }
            Stop(RoutineHandle(ref.slot, ref.serial), nullptr);
            continue;
        }
        // WaitUntil passes true for resumeWhen and WaitWhile false, so one comparison serves both.
        if (holds == resumeWhen) {
            m_conditions[i].ref.serial = 0;
            anyDone = true;
            // The predicate itself may have stopped the routine.
            if (Live(ref)) Step(ref.slot);
        } else {
            m_conditions[i].predicate = std::move(predicate);
        }
    }
    if (anyDone) std::erase_if(m_conditions, [](const Condition& c) { return c.ref.serial == 0; });
}

void RoutineScheduler::WaitNextFrame(std::uint32_t task) {
    m_nextFrame.push_back(RefOf(task));
}

void RoutineScheduler::WaitScaled(std::uint32_t task, double seconds) {
    if (task < m_tasks.size()) m_tasks[task].wait = Wait::Scaled;
    AddTimed(m_scaled, Time::timeAsDouble() + SanitiseSeconds(seconds), RefOf(task));
}

void RoutineScheduler::WaitRealtime(std::uint32_t task, double seconds) {
    if (task < m_tasks.size()) m_tasks[task].wait = Wait::Realtime;
    AddTimed(m_realtime, Time::realtimeSinceStartupAsDouble() + SanitiseSeconds(seconds),
             RefOf(task));
}

void RoutineScheduler::WaitEndOfFrame(std::uint32_t task) {
    m_endOfFrame.push_back(RefOf(task));
}

void RoutineScheduler::WaitCondition(std::uint32_t task, std::function<bool()> predicate,
                                     bool resumeWhen) {
    if (!predicate) {
        Platform::Log::Warning("engine",
                               "routine waits on an empty condition; waiting one frame instead");
        WaitNextFrame(task);
        return;
    }
    m_conditions.push_back(Condition{RefOf(task), std::move(predicate), resumeWhen});
}

// Returning false lets the awaiting routine go on without suspending. Otherwise it joins the
// target's waiters, which Finish moves to the next-frame queue.
bool RoutineScheduler::WaitRoutine(std::uint32_t task, const RoutineHandle& target) {
    Task* t = Live(TaskRef{target.slot(), target.serial()});
    if (!t) return false;
    if (target.slot() == task) {
        Platform::Log::Warning("engine", "routine on '{}' waits for itself; going on",
                               OwnerName(t->owner));
        return false;
    }
    t->waiters.push_back(RefOf(task));
    if (task < m_tasks.size()) {
        // Recorded so that, if the waiting routine is stopped first, Finish can count its entry as
        // dead on the target.
        m_tasks[task].wait = Wait::Routine;
        m_tasks[task].waitTarget = TaskRef{target.slot(), target.serial()};
    }
    return true;
}

// The leaf is the innermost nested coroutine: Step resumes it, and Finish destroys frames from it
// outwards through the parents.
void RoutineScheduler::SetLeaf(std::uint32_t task, RoutineCoroutine leaf) {
    if (task < m_tasks.size()) m_tasks[task].leaf = leaf;
}

}  // namespace Engine::detail
