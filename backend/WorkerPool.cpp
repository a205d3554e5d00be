#include "backend/WorkerPool.h"

#include <algorithm>

namespace Backend {

WorkerPool::WorkerPool(std::size_t readyThreads, std::size_t maxThreads)
    : m_maxThreads(std::max<std::size_t>(maxThreads, 1)) {
    std::lock_guard lock(m_mutex);
    for (std::size_t i = 0; i < std::min(readyThreads, m_maxThreads); ++i)
        StartThreadLocked();
}

WorkerPool::~WorkerPool() {
    shutdown();
}

void WorkerPool::StartThreadLocked() {
    m_threads.emplace_back([this] { Work(); });
}

void WorkerPool::enqueue(std::function<void()> job) {
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
        if (m_jobs.size() > m_idle && m_threads.size() < m_maxThreads && !m_shutdown) {
            StartThreadLocked();
        }
    }
    m_ready.notify_one();
}

void WorkerPool::shutdown() {
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(m_mutex);
        m_shutdown = true;
        threads.swap(m_threads);
    }
    m_ready.notify_all();
    for (std::thread& thread : threads) {
        if (thread.joinable()) thread.join();
    }
}

std::size_t WorkerPool::Threads() const {
    std::lock_guard lock(m_mutex);
    return m_threads.size();
}

void WorkerPool::Work() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(m_mutex);
            ++m_idle;
            m_ready.wait(lock, [this] { return m_shutdown || !m_jobs.empty(); });
            --m_idle;
            if (m_jobs.empty()) return;  // shut down, nothing left to do
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        job();
    }
}

}  // namespace Backend
