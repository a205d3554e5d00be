#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

namespace Engine {

// Encodes and writes screenshots off the main thread, so a run that saves
// pictures only pays for drawing them and copying their pixels. At most
// MAX_PENDING pictures wait; one more waits for room (a run that draws far
// faster than pictures can be written is held back rather than filling memory).
class ScreenshotWriter {
public:
    static constexpr std::size_t MAX_PENDING = 8;
    // Nice value of the writer threads.
    static constexpr int WRITER_NICENESS = 10;
    // Buffers kept for later pictures.
    static constexpr std::size_t MAX_SPARE = 2;

    // `threads` workers (at least 1), each compressing a picture in
    // `bandThreads` bands at once, so one picture is written soon after it
    // is queued (the last one of a run is waited for).
    ScreenshotWriter(int threads, int bandThreads);
    // Writes what is queued, then stops.
    ~ScreenshotWriter();
    ScreenshotWriter(const ScreenshotWriter&) = delete;
    ScreenshotWriter& operator=(const ScreenshotWriter&) = delete;

    // A buffer for the next picture's pixels: one a written picture gave
    // back when there is one (a fresh buffer of several megabytes a picture
    // costs the main thread its page faults), else an empty one.
    std::vector<std::uint8_t> TakeBuffer();
    // RGBA rows from the top.
    void Queue(std::filesystem::path file, int width, int height, std::vector<std::uint8_t> rgba);
    // Returns once every queued picture is written (or failed).
    void Finish();

    std::size_t written() const;
    std::size_t failed() const;

private:
    struct Job {
        std::filesystem::path file;
        int width = 0;
        int height = 0;
        std::vector<std::uint8_t> rgba;
    };
    void Work();

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Job> m_jobs;
    std::vector<std::vector<std::uint8_t>> m_spare;
    std::size_t m_busy = 0;
    std::size_t m_written = 0;
    std::size_t m_failed = 0;
    bool m_stopping = false;
    int m_bandThreads = 1;
    std::vector<std::thread> m_threads;
};

}  // namespace Engine
