#pragma once

#include "platform/engine/Routine.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace ZBCore::Utils {

// Runs a task on a worker thread of its own; an engine-timed routine that awaits it goes on in
// the first frame after the task has returned:
//
//     WaitForThreadedTask decode([&body, &bytes] { body = Decode(bytes); });
//     co_await decode;
//
// Await a named instance, not a temporary: g++ 12 destroys temporaries of a co_await
// expression twice, which releases whatever the task's lambda captured one time too many.
// The task must not touch engine objects. The thread is detached and shares only the running
// flag, so a routine stopped while it waits frees nothing the task still needs; whatever the
// task itself refers to must outlive it. An exception escaping the task is logged.
class WaitForThreadedTask {
public:
    // Callers all ask for normal priority, and the thread runs at it.
    enum class ThreadPriority { Lowest, BelowNormal, Normal, AboveNormal, Highest };

    explicit WaitForThreadedTask(std::function<void()> task,
                                 ThreadPriority priority = ThreadPriority::Normal);

    // How long, in all, waiting routines may hold up frames for one task to return (0, the
    // default: they only look). A stepped run (`police --frames N`) sets it, so that the task's
    // result is taken in the frame it is first awaited however loaded the machine is, while a
    // task that never returns costs that wait once, not every frame.
    static void SetFrameWait(double seconds);

    // True until the task has returned.
    bool isRunning() const { return m_state->running.load(std::memory_order_acquire); }
    bool keepWaiting() const { return isRunning(); }

    bool await_ready() const noexcept { return false; }
    void await_suspend(Engine::detail::RoutineCoroutine h) const {
        Engine::detail::AwaitCondition(
            h.promise().task, [state = m_state] { return state->Finished(); }, true);
    }
    void await_resume() const noexcept {}

private:
    struct State {
        std::atomic<bool> running{true};
        std::mutex mutex;
        std::condition_variable returned;
        double waited = 0;  // seconds frames have been held for it (main thread only)
        // Whether the task has returned, waiting up to the frame wait for it.
        bool Finished();
        void MarkReturned();
    };

    std::shared_ptr<State> m_state;
    static inline std::atomic<double> s_frameWait{0.0};
};

}  // namespace ZBCore::Utils
