#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace Engine {

class RoutineHandle;

namespace detail {

constexpr std::uint32_t NO_TASK = 0xffffffffu;

struct RoutinePromise;
class RoutineScheduler;
using RoutineCoroutine = std::coroutine_handle<RoutinePromise>;

// Hooks the awaitables use to park the running routine (RoutineScheduler.cpp).
void AwaitNextFrame(std::uint32_t task);
void AwaitScaledSeconds(std::uint32_t task, double seconds);
void AwaitRealtimeSeconds(std::uint32_t task, double seconds);
void AwaitEndOfFrame(std::uint32_t task);
void AwaitCondition(std::uint32_t task, std::function<bool()> predicate, bool resumeWhen);
// False when the routine may go on at once (target not running, or itself).
bool AwaitRoutine(std::uint32_t task, const RoutineHandle& target);
void SetLeaf(std::uint32_t task, RoutineCoroutine leaf);

}  // namespace detail

// An engine-timed routine: a C++20 coroutine that steps once per frame at
// most, resumed by the engine after updates (end-of-frame waits after late
// updates). Build it by calling a function that returns Routine, start it with
// Component::StartRoutine or RoutineRunner::Run (its first step runs inside
// that call), or co_await it from another routine (it then runs inline: its
// first step at once, and the awaiting routine goes on as soon as it ends).
// A routine that is never started runs nothing; destroying it frees it.
//
// A stopped routine never resumes; its frame is destroyed, so destructors of
// its locals run. An exception that escapes a routine is logged and stops it.
//
// Do not make a capturing lambda a coroutine: the captures live in the lambda
// object, not in the routine, and are gone by the time the routine resumes.
// Pass what it needs as parameters instead.
class [[nodiscard]] Routine {
public:
    using promise_type = detail::RoutinePromise;

    Routine() = default;
    Routine(Routine&& o) noexcept : m_handle(std::exchange(o.m_handle, nullptr)) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Destroy();
            m_handle = std::exchange(o.m_handle, nullptr);
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Destroy(); }

    // True while it holds a coroutine not yet started or awaited.
    explicit operator bool() const { return static_cast<bool>(m_handle); }

    // Nested routine: runs inline, the awaiting routine resumes when it ends.
    struct Awaiter {
        detail::RoutineCoroutine child;
        bool await_ready() const noexcept { return !child; }
        bool await_suspend(detail::RoutineCoroutine parent);
        void await_resume();
    };
    Awaiter operator co_await() && noexcept { return Awaiter{Release()}; }
    Awaiter operator co_await() & noexcept { return Awaiter{Release()}; }

private:
    friend struct detail::RoutinePromise;
    friend class detail::RoutineScheduler;
    explicit Routine(detail::RoutineCoroutine h) : m_handle(h) {}
    detail::RoutineCoroutine Release() { return std::exchange(m_handle, nullptr); }
    void Destroy() {
        if (m_handle) std::exchange(m_handle, nullptr).destroy();
    }

    detail::RoutineCoroutine m_handle;
};

namespace detail {

struct RoutinePromise {
    Routine get_return_object() noexcept { return Routine(RoutineCoroutine::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { exception = std::current_exception(); }

    RoutineCoroutine parent;       // the routine awaiting this one, when nested
    std::uint32_t task = NO_TASK;  // scheduler slot of the running routine it belongs to
    bool parentWaiting = false;    // the parent is suspended on this one: finishing resumes it
    std::exception_ptr exception;
};

// Base of the waits: each parks the routine in one of the scheduler's queues.
struct WaitAwaitable {
    bool await_ready() const noexcept { return false; }
    void await_resume() const noexcept {}
};

}  // namespace detail

// Handle of a started routine: stop it, ask whether it runs, or co_await it
// (from another routine) to wait until it ends. Stays valid (reads as not
// running) after the routine ends or the engine is reset.
class RoutineHandle {
public:
    RoutineHandle() = default;

    bool IsRunning() const;
    explicit operator bool() const { return IsRunning(); }
    friend bool operator==(const RoutineHandle&, const RoutineHandle&) = default;

    struct Awaiter {
        const RoutineHandle& target;
        bool await_ready() const { return !target.IsRunning(); }
        bool await_suspend(detail::RoutineCoroutine h) {
            return detail::AwaitRoutine(h.promise().task, target);
        }
        void await_resume() const noexcept {}
    };
    Awaiter operator co_await() const noexcept { return Awaiter{*this}; }

    std::uint32_t slot() const { return m_slot; }
    std::uint64_t serial() const { return m_serial; }

    // Made by the scheduler; serials are never reused, so a stale handle never
    // names a newer routine.
    RoutineHandle(std::uint32_t slot, std::uint64_t serial) : m_slot(slot), m_serial(serial) {}

private:
    std::uint32_t m_slot = detail::NO_TASK;
    std::uint64_t m_serial = 0;
};

// Resumes in the next frame.
struct NextFrame : detail::WaitAwaitable {
    void await_suspend(detail::RoutineCoroutine h) const {
        detail::AwaitNextFrame(h.promise().task);
    }
};

// Resumes in the first frame at which `seconds` of scaled time have passed
// (never in the frame it started; stands still while the time scale is 0).
struct WaitForSeconds : detail::WaitAwaitable {
    double seconds = 0.0;
    explicit WaitForSeconds(double s) : seconds(s) {}
    void await_suspend(detail::RoutineCoroutine h) const {
        detail::AwaitScaledSeconds(h.promise().task, seconds);
    }
};

// As WaitForSeconds on real (unscaled) time: keeps running at time scale 0.
struct WaitForSecondsRealtime : detail::WaitAwaitable {
    double seconds = 0.0;
    explicit WaitForSecondsRealtime(double s) : seconds(s) {}
    void await_suspend(detail::RoutineCoroutine h) const {
        detail::AwaitRealtimeSeconds(h.promise().task, seconds);
    }
};

// Resumes at the end of the current frame, after late updates (the next
// frame's end when awaited at the end of a frame or between frames).
struct WaitForEndOfFrame : detail::WaitAwaitable {
    void await_suspend(detail::RoutineCoroutine h) const {
        detail::AwaitEndOfFrame(h.promise().task);
    }
};

// Checks the predicate once per frame, from the next frame on, and resumes
// when it holds (WaitUntil) or stops holding (WaitWhile). A predicate that
// throws stops the routine.
struct WaitUntil : detail::WaitAwaitable {
    std::function<bool()> predicate;
    explicit WaitUntil(std::function<bool()> p) : predicate(std::move(p)) {}
    void await_suspend(detail::RoutineCoroutine h) {
        detail::AwaitCondition(h.promise().task, std::move(predicate), true);
    }
};
struct WaitWhile : detail::WaitAwaitable {
    std::function<bool()> predicate;
    explicit WaitWhile(std::function<bool()> p) : predicate(std::move(p)) {}
    void await_suspend(detail::RoutineCoroutine h) {
        detail::AwaitCondition(h.promise().task, std::move(predicate), false);
    }
};

inline bool Routine::Awaiter::await_suspend(detail::RoutineCoroutine parent) {
    auto& p = child.promise();
    p.parent = parent;
    p.task = parent.promise().task;
    detail::SetLeaf(p.task, child);
    child.resume();  // first step at once
    if (child.done()) {
        detail::SetLeaf(p.task, parent);
        return false;  // the parent goes on in the same step
    }
    p.parentWaiting = true;
    return true;
}

inline void Routine::Awaiter::await_resume() {
    if (!child) return;
    std::exception_ptr ex = std::exchange(child.promise().exception, nullptr);
    std::exchange(child, nullptr).destroy();
    if (ex) std::rethrow_exception(ex);
}

}  // namespace Engine
