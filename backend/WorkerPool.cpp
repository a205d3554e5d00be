/*
 * Runs queued jobs on threads that are added when the queue outgrows the idle threads and end
 * again when they time out. One mutex guards the queue, both thread lists and the idle count; a
 * worker releases it only to wait or to run a job. A worker that times out hands its own handle to
 * a second list, which a later enqueue or shutdown joins, since a thread cannot join itself.
 */
#include "backend/WorkerPool.h"

#include <algorithm>

namespace Backend {

WorkerPool::WorkerPool(std::size_t readyThreads, std::size_t maxThreads,
                       std::chrono::milliseconds idleTime)
    : m_maxThreads(std::max<std::size_t>(maxThreads, 1)), m_idleTime(idleTime) {
    std::lock_guard lock(m_mutex);
    m_readyThreads = std::min(readyThreads, m_maxThreads);
    for (std::size_t i = 0; i < m_readyThreads; ++i)
        StartThreadLocked();
}

WorkerPool::~WorkerPool() {
    shutdown();
}

void WorkerPool::StartThreadLocked() {
    // The caller holds the mutex that Work takes first, so the slot is filled before the new
    // thread can move or erase it.
    m_threads.emplace_back();
    const auto self = std::prev(m_threads.end());
    *self = std::thread([this, self] { Work(self); });
}

void WorkerPool::JoinEnded(std::unique_lock<std::mutex>& lock) {
    if (m_ended.empty()) return;
    std::vector<std::thread> ended;
    ended.swap(m_ended);
    lock.unlock();
    for (std::thread& thread : ended)
        thread.join();
    lock.lock();
}

bool WorkerPool::enqueue(std::function<void()> job) {
    {
        std::unique_lock lock(m_mutex);
        if (m_shutdown) return false;
        JoinEnded(lock);
        m_jobs.push_back(std::move(job));
        // Two queued jobs against one idle thread start another. Comparing with the queue length
        // matters because a notified thread still counts as idle until it has the lock back.
        if (m_jobs.size() > m_idle && m_threads.size() < m_maxThreads) StartThreadLocked();
    }
    m_ready.notify_one();
    return true;
}

void WorkerPool::shutdown() {
    std::list<std::thread> threads;
    std::vector<std::thread> ended;
    {
        std::lock_guard lock(m_mutex);
        m_shutdown = true;
        // The swap keeps the list nodes valid and leaves m_threads empty, so a second call, as
        // from the destructor, joins nothing twice.
        threads.swap(m_threads);
        ended.swap(m_ended);
    }
    m_ready.notify_all();
    for (std::thread& thread : threads) {
        if (thread.joinable()) thread.join();
    }
    for (std::thread& thread : ended)
        thread.join();
}

std::size_t WorkerPool::Threads() const {
    std::lock_guard lock(m_mutex);
    return m_threads.size();
}

void WorkerPool::Work(std::list<std::thread>::iterator self) {
    std::unique_lock lock(m_mutex);
    for (;;) {
        ++m_idle;
        const bool woken =
            m_ready.wait_for(lock, m_idleTime, [this] { return m_shutdown || !m_jobs.empty(); });
        --m_idle;
        if (m_jobs.empty()) {
            if (m_shutdown) return;  // shutdown joins this thread
            // Idle past the time: a thread beyond the ready ones ends, unless shutdown has
            // already taken the list (it then joins this thread itself).
            if (!woken && m_threads.size() > m_readyThreads) {
                m_ended.push_back(std::move(*self));
                m_threads.erase(self);
                return;
            }
            continue;
        }
        std::function<void()> job = std::move(m_jobs.front());
        m_jobs.pop_front();
        lock.unlock();
        job();
        lock.lock();
    }
}

}  // namespace Backend
