#include "core/Utils/WaitForThreadedTask.h"

#include "core/Debugger.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <deque>
#include <exception>
#include <system_error>
#include <thread>

namespace ZBCore::Utils {

namespace {

// Worker threads kept for the process: starting a thread for every task cost more than most
// tasks (a burst of answers decodes two bodies each). A task that finds no idle worker gets a
// new one, up to MAX_THREADS; past that it waits its turn. Workers are detached and the pool is
// never destroyed, so a task still running at exit holds nothing up.
class Workers {
public:
    static constexpr std::size_t MAX_THREADS = 64;

    static Workers& Instance() {
        static Workers* workers = new Workers();
        return *workers;
    }

    // False when no thread could be had for it (nothing was queued then).
    bool Post(std::function<void()> job) {
        std::unique_lock lock(m_mutex);
        m_jobs.push_back(std::move(job));
        if (m_jobs.size() > m_idle && m_threads < MAX_THREADS) {
            try {
                std::thread([this] { Run(); }).detach();
                ++m_threads;
            } catch (const std::system_error&) {
                if (m_threads == 0) {
                    m_jobs.pop_back();
                    return false;
                }
            }
        }
        lock.unlock();
        m_wake.notify_one();
        return true;
    }

private:
    void Run() {
        std::unique_lock lock(m_mutex);
        for (;;) {
            ++m_idle;
            m_wake.wait(lock, [this] { return !m_jobs.empty(); });
            --m_idle;
            std::function<void()> job = std::move(m_jobs.front());
            m_jobs.pop_front();
            lock.unlock();
            job();
            lock.lock();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    std::size_t m_idle = 0;
    std::size_t m_threads = 0;
};

}  // namespace

void WaitForThreadedTask::SetFrameWait(double seconds) {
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
    waited += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return !running.load(std::memory_order_acquire);
}

void WaitForThreadedTask::State::MarkReturned() {
    {
        std::lock_guard lock(mutex);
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
        state->MarkReturned();
    };
    if (!Workers::Instance().Post([run, task] { run(task); })) {
        // No thread to be had: the work still has to happen, so it runs here.
        Debugger::Warning("No worker thread, running the task inline", SharedSystems::CORE);
        run(task);
    }
}

}  // namespace ZBCore::Utils
