#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <list>
#include <mutex>
#include <thread>
#include <vector>

namespace Backend {

// The workers that answer requests: a few threads kept ready, and another one started
// whenever a job comes while all are busy, up to a cap. A delay switch can hold many at once;
// with a fixed pool, later calls would queue behind the sleeping ones. A thread started
// under load ends again after it has been idle for `idleTime`, so a burst leaves nothing
// behind.
class WorkerPool {
public:
    static constexpr std::chrono::milliseconds IDLE_TIME{30000};

    WorkerPool(std::size_t readyThreads, std::size_t maxThreads,
               std::chrono::milliseconds idleTime = IDLE_TIME);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // False (the job is dropped) once shut down. Jobs queued before shutdown still run.
    bool enqueue(std::function<void()> job);
    // Runs what is queued, then joins every thread.
    void shutdown();

    std::size_t Threads() const;

private:
    void StartThreadLocked();
    void Work(std::list<std::thread>::iterator self);
    void JoinEnded(std::unique_lock<std::mutex>& lock);

    mutable std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<std::function<void()>> m_jobs;
    std::list<std::thread> m_threads;
    std::vector<std::thread> m_ended;  // returned from Work, not joined yet
    std::size_t m_idle = 0;
    std::size_t m_readyThreads;
    std::size_t m_maxThreads;
    std::chrono::milliseconds m_idleTime;
    bool m_shutdown = false;
};

}  // namespace Backend
