#pragma once

#include "platform/video/VideoDecoder.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace Platform {

// MP4 (H.264 and whatever else FFmpeg decodes in an MP4) from a local file,
// decoded a few frames ahead on a worker of its own and scaled there to the
// player's size. The mp4 demuxer is forced, never probed (a playlist renamed
// .mp4 could otherwise open other files or hosts), only the "file" protocol
// is allowed, only the first video stream is read, and a file whose sample
// table reaches past its end (cut short in the download) is refused at
// opening. The player waits a little for the frame it needs, so a headless
// run that goes faster than real time shows the same frames every time.
class FFmpegDecoder final : public VideoDecoder {
public:
    // Frames decoded before the player asks for them.
    static constexpr std::size_t AHEAD = 6;
    // How long the main thread waits for a frame (or for opening) before it
    // goes on without it.
    static constexpr int WAIT_MS = 500;

    FFmpegDecoder(std::string path, int outWidth, int outHeight, bool loop);
    ~FFmpegDecoder() override;

    Status Poll() override;
    std::string error() const override;
    std::int64_t frameCount() const override { return m_frameCount; }
    double frameRate() const override { return m_frameRate; }
    int width() const override { return m_width; }
    int height() const override { return m_height; }
    double length() const override;
    std::int64_t SerialAt(double seconds) const override;
    void SetLooping(bool loop) override;
    bool Frame(std::int64_t serial, std::vector<std::uint8_t>& rgba) override;
    bool FrameIfReady(std::int64_t serial, std::vector<std::uint8_t>& rgba) override;

private:
    struct Worker;
    void Run();
    bool FrameBy(std::int64_t serial, std::vector<std::uint8_t>& rgba,
                 std::chrono::steady_clock::time_point deadline);
    void Fail(std::string why);
    // Keeps a few emptied frame buffers for the worker to fill again (under the lock).
    void Recycle(std::vector<std::uint8_t> buffer);

    const std::string m_path;
    const int m_outWidth;
    const int m_outHeight;

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    Status m_status = Status::Preparing;
    std::string m_error;
    std::int64_t m_frameCount = 0;
    double m_frameRate = 0.0;
    int m_width = 0;
    int m_height = 0;
    bool m_loop;
    bool m_stop = false;
    bool m_ended = false;       // the worker decoded the last frame it will
    std::int64_t m_wanted = 0;  // frames below this need not be scaled
    std::deque<std::pair<std::int64_t, std::vector<std::uint8_t>>> m_ready;
    std::vector<std::vector<std::uint8_t>> m_spare;  // buffers handed back for reuse
    std::thread m_thread;
};

}  // namespace Platform
