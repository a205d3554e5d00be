#pragma once

#include "platform/engine/Routine.h"

#include <atomic>
#include <functional>
#include <memory>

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

    // True until the task has returned.
    bool isRunning() const { return m_isRunning->load(std::memory_order_acquire); }
    bool keepWaiting() const { return isRunning(); }

    bool await_ready() const noexcept { return false; }
    void await_suspend(Engine::detail::RoutineCoroutine h) const {
        Engine::detail::AwaitCondition(
            h.promise().task,
            [running = m_isRunning] { return !running->load(std::memory_order_acquire); }, true);
    }
    void await_resume() const noexcept {}

private:
    std::shared_ptr<std::atomic<bool>> m_isRunning;
};

}  // namespace ZBCore::Utils
