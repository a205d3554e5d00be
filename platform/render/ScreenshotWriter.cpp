/*
 * Runs worker threads that turn queued pixels into PNG files while the caller goes on. Queue adds
 * a job, Work takes it and writes it with the lock released, and the pixel buffer then goes to a
 * small pool that TakeBuffer hands out from. One mutex guards the queue, pool and counters. One
 * condition variable serves callers and workers alike, so changes wake all waiters and each
 * rechecks its own condition.
 */
#include "platform/render/ScreenshotWriter.h"

#include "platform/device/Log.h"
#include "platform/render/RenderSurface.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>

namespace Engine {

ScreenshotWriter::ScreenshotWriter(int threads, int bandThreads)
    : m_bandThreads(std::max(1, bandThreads)) {
    // m_threads is declared last, so the members Work uses are constructed before the first thread
    // starts.
    for (int i = 0; i < std::max(1, threads); ++i)
        m_threads.emplace_back([this] { Work(); });
}

ScreenshotWriter::~ScreenshotWriter() {
    {
        std::lock_guard lock(m_mutex);
        // Set under the lock, so a worker cannot miss it between testing its condition and going
        // to sleep.
        m_stopping = true;
    }
    m_changed.notify_all();
    for (std::thread& t : m_threads)
        t.join();
}

void ScreenshotWriter::Queue(std::filesystem::path file, int width, int height,
                             std::vector<std::uint8_t> rgba) {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_jobs.size() < MAX_PENDING; });
    m_jobs.push_back(Job{std::move(file), width, height, std::move(rgba)});
    lock.unlock();
    m_changed.notify_all();
}

std::vector<std::uint8_t> ScreenshotWriter::TakeBuffer() {
    std::lock_guard lock(m_mutex);
    if (m_spare.empty()) return {};
    std::vector<std::uint8_t> buffer = std::move(m_spare.back());
    m_spare.pop_back();
    return buffer;
}

void ScreenshotWriter::Finish() {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_jobs.empty() && m_busy == 0; });
}

std::size_t ScreenshotWriter::written() const {
    std::lock_guard lock(m_mutex);
    return m_written;
}

std::size_t ScreenshotWriter::failed() const {
    std::lock_guard lock(m_mutex);
    return m_failed;
}

void ScreenshotWriter::Work() {
    // Below the game's threads, so that pictures never hold a frame back;
    // the threads a picture is compressed on inherit it.
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), WRITER_NICENESS);
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
        if (m_jobs.empty()) return;  // stopping, and nothing left
        Job job = std::move(m_jobs.front());
        m_jobs.pop_front();
        // Raised in the same locked stretch that empties the queue; otherwise Finish could return
        // while this picture is still being written.
        ++m_busy;
        lock.unlock();
        m_changed.notify_all();  // room in the queue
        std::string error;
        const bool ok =
            WritePng(job.file, job.width, job.height, job.rgba.data(), &error, m_bandThreads);
        if (!ok)
            Platform::Log::Error("render", "screenshot {} not saved: {}", job.file.string(), error);
        lock.lock();
        if (m_spare.size() < MAX_SPARE) m_spare.push_back(std::move(job.rgba));
        --m_busy;
        ++(ok ? m_written : m_failed);
        m_changed.notify_all();
    }
}

}  // namespace Engine
