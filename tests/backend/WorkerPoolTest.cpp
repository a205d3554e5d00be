/*
 * Checks when the pool adds threads, reuses them and lets them end. Jobs made by a Gate count
 * themselves as started and then block, so a test can wait until a known number run at once and
 * read the thread count while nothing moves. It then opens the gate, shuts the pool down and
 * counts the finished jobs to see that none was lost.
 */
#include "backend/WorkerPool.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace BackendTest {
namespace {

// Jobs that hold their worker until the gate opens.
class Gate {
public:
    // The job keeps a pointer to the gate, so the gate must outlive the pool that runs it. The
    // tests declare the gate first, and it is therefore destroyed last.
    std::function<void()> Job() {
        return [this] {
            std::unique_lock lock(m_mutex);
            ++m_started;
            m_changed.notify_all();
            // Waiting releases the mutex, which lets further jobs come in and count themselves
            // while this one is held. The mutex is held again when the count of finished jobs goes
            // up.
            m_changed.wait(lock, [this] { return m_open; });
            ++m_finished;
        };
    }
    // A bound against a hang, not a measure: true once `count` jobs run at the same time.
    bool WaitStarted(int count) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(30),
                                  [&] { return m_started >= count; });
    }
    int Started() {
        std::lock_guard lock(m_mutex);
        return m_started;
    }
    int Finished() {
        std::lock_guard lock(m_mutex);
        return m_finished;
    }
    void Open() {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_started = 0;
    int m_finished = 0;
    bool m_open = false;
};

TEST(WorkerPoolTest, StartsAnotherThreadWhenEveryWorkerIsBusy) {
    Gate gate;
    // The pool begins with one ready thread and may have 16. Ten jobs that all block cannot share
    // a thread, so it has to grow to at least ten.
    Backend::WorkerPool pool(1, 16);
    for (int i = 0; i < 10; ++i)
        pool.enqueue(gate.Job());
    ASSERT_TRUE(gate.WaitStarted(10)) << "only " << gate.Started() << " ran at once";
    EXPECT_GE(pool.Threads(), 10u);
    EXPECT_LE(pool.Threads(), 16u);

    // Held jobs cannot end before this, so the gate is opened before the shutdown, after which all
    // ten must have finished.
    gate.Open();
    pool.shutdown();
    EXPECT_EQ(gate.Finished(), 10);
}

TEST(WorkerPoolTest, StopsGrowingAtTheCapAndStillRunsTheQueuedJobs) {
    Gate gate;
    // With no ready thread and a cap of three, three of the five jobs run and two stay queued
    // until the gate opens.
    Backend::WorkerPool pool(0, 3);
    for (int i = 0; i < 5; ++i)
        pool.enqueue(gate.Job());
    ASSERT_TRUE(gate.WaitStarted(3));
    EXPECT_EQ(pool.Threads(), 3u);
    EXPECT_EQ(gate.Started(), 3) << "the other two wait in the queue";

    gate.Open();
    pool.shutdown();
    EXPECT_EQ(gate.Finished(), 5);
}

TEST(WorkerPoolTest, ReadyWorkersAreReusedRatherThanAdded) {
    Backend::WorkerPool pool(2, 16);
    std::mutex mutex;
    std::condition_variable done;
    int count = 0;
    for (int i = 0; i < 50; ++i) {
        // One job at a time: a ready worker is always free.
        pool.enqueue([&] {
            std::lock_guard lock(mutex);
            ++count;
            done.notify_all();
        });
        std::unique_lock lock(mutex);
        ASSERT_TRUE(done.wait_for(lock, std::chrono::seconds(30), [&] { return count == i + 1; }));
    }
    // The bound is loose because a job signals before it returns: its worker may not be ready yet
    // when the next job arrives, and an extra thread is then allowed.
    EXPECT_LT(pool.Threads(), 10u) << "not one thread per job";
    pool.shutdown();
}

}  // namespace
}  // namespace BackendTest

namespace BackendTest {
namespace {

TEST(WorkerPoolTest, ThreadsStartedUnderLoadEndOnceIdle) {
    Gate gate;
    Backend::WorkerPool pool(2, 16, std::chrono::milliseconds(20));
    for (int i = 0; i < 10; ++i)
        pool.enqueue(gate.Job());
    ASSERT_TRUE(gate.WaitStarted(10));
    EXPECT_GE(pool.Threads(), 10u);
    gate.Open();

    // A bound against a hang, not a measure.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Idle threads end in their own time after the 20 millisecond limit, so the count is polled
    // until it falls to the two ready ones.
    while (pool.Threads() > 2 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(pool.Threads(), 2u) << "the ready threads stay, the rest end";

    // The pool still grows again when it must.
    Gate again;
    // Five held jobs need at least three threads more than the two that stayed.
    for (int i = 0; i < 5; ++i)
        pool.enqueue(again.Job());
    ASSERT_TRUE(again.WaitStarted(5));
    again.Open();
    pool.shutdown();
    EXPECT_EQ(gate.Finished(), 10);
    EXPECT_EQ(again.Finished(), 5);
    EXPECT_FALSE(pool.enqueue([] {})) << "nothing is taken once shut down";
}

}  // namespace
}  // namespace BackendTest
