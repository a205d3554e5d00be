/*
 * Runs a function on a detached thread and lets frame code ask whether it has returned. The worker
 * and the waiting side share one State, whose flag, mutex and condition carry the news.
 */
#include "core/Utils/WaitForThreadedTask.h"

#include "core/Debugger.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <system_error>
#include <thread>

namespace ZBCore::Utils {

void WaitForThreadedTask::SetFrameWait(double seconds) {
    // Negative, infinite and NaN waits all become 0, which means no waiting.
    s_frameWait.store(std::isfinite(seconds) ? std::max(seconds, 0.0) : 0.0);
}

bool WaitForThreadedTask::State::Finished() {
    if (!running.load(std::memory_order_acquire)) return true;
    const double wait = s_frameWait.load() - waited;
    if (wait <= 0) return false;
    const auto start = std::chrono::steady_clock::now();
    std::unique_lock lock(mutex);
    returned.wait_for(lock, std::chrono::duration<double>(wait),
                      [this] { return !running.load(std::memory_order_acquire); });
    // Time spent adds up over calls: with a wait of 2 s, a task that never returns holds frames
    // for about 2 s in total.
    waited += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return !running.load(std::memory_order_acquire);
}

void WaitForThreadedTask::State::MarkReturned() {
    {
        std::lock_guard lock(mutex);
        // Set under the mutex, so the change cannot slip between a waiter's check and its sleep
        // and lose the wake-up.
        running.store(false, std::memory_order_release);
    }
    returned.notify_all();
}

WaitForThreadedTask::WaitForThreadedTask(std::function<void()> task, ThreadPriority)
    : m_state(std::make_shared<State>()) {
    auto run = [state = m_state](const std::function<void()>& work) {
        try {
            if (work) work();
        } catch (const std::exception& e) {
            Debugger::Error(std::string("Threaded task failed: ") + e.what(), SharedSystems::CORE);
        } catch (...) {
            Debugger::Error("Threaded task failed", SharedSystems::CORE);
        }
        // Reached after a failure too, so a throwing task still ends the wait.
        state->MarkReturned();
    };
    try {
        std::thread(run, task).detach();
    } catch (const std::system_error& e) {
        // No thread to be had: the work still has to happen, so it runs here.
        Debugger::Warning(std::string("No worker thread, running the task inline: ") + e.what(),
                          SharedSystems::CORE);
        run(task);
    }
}

}  // namespace ZBCore::Utils
