#pragma once

#include <httplib.h>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace Backend {

// The HTTP server's workers: a few threads kept ready, and another one started whenever a
// connection comes while all are busy, up to a cap. A connection holds its worker while it
// lives and a delay switch can hold many at once; with a fixed pool, later calls (the admin
// call that clears the delays among them) would queue behind the sleeping ones.
class WorkerPool : public httplib::TaskQueue {
public:
    WorkerPool(std::size_t readyThreads, std::size_t maxThreads);
    ~WorkerPool() override;
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // The server's calls. Jobs queued before shutdown still run; shutdown joins every thread.
    void enqueue(std::function<void()> job) override;
    void shutdown() override;

    std::size_t Threads() const;

private:
    void StartThreadLocked();
    void Work();

    mutable std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<std::function<void()>> m_jobs;
    std::vector<std::thread> m_threads;
    std::size_t m_idle = 0;
    std::size_t m_maxThreads;
    bool m_shutdown = false;
};

}  // namespace Backend
