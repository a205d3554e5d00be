#pragma once

#include "platform/engine/RuntimeSystem.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace Engine {

class RenderSurface;
class ScreenshotWriter;

// Drawing's part of the frame (SystemPriority::RENDER), for the runs that
// show or save what the screen shows: in the draw phase it hands the frame
// to the presenter (the window host draws its window) and, on the frames
// asked for, draws the screen off-screen at its own size and queues the
// picture for a background writer (ScreenshotWriter.h). It joins the frame
// only when first used: a headless run that asks for no pictures draws
// nothing and costs nothing. Main thread.
class RenderSystem final : public RuntimeSystem {
public:
    static constexpr const char* FRAME_FILE_PATTERN = "frame-{:06d}.png";

    static RenderSystem& Instance();
    // Made and not yet torn down (for callers that must not make it).
    static RenderSystem* Existing();

    // Saves frames n, 2n, 3n, ... (Time::frameCount()) into the folder as
    // FRAME_FILE_PATTERN (made when missing); n < 1 stops.
    void SaveEveryNthFrame(std::filesystem::path folder, int n);
    // Draws the screen as it is now and queues it as that PNG file; false
    // (logged) when it cannot be drawn. FinishWrites waits for the file.
    bool SaveScreenshot(const std::filesystem::path& file);
    // Waits until every queued picture is on disk; true when none failed
    // since the last call.
    bool FinishWrites();
    std::size_t screenshotsWritten() const;

    // Called in the draw phase of every frame (the window host presents its
    // window); empty to stop.
    void SetPresenter(std::function<void()> present);

    void OnRender() override;

private:
    RenderSystem();
    ~RenderSystem() override;
    RenderSurface* Surface();
    bool Capture(const std::filesystem::path& file);

    std::unique_ptr<RenderSurface> m_surface;
    std::unique_ptr<ScreenshotWriter> m_writer;
    std::filesystem::path m_everyFolder;
    int m_every = 0;
    std::size_t m_failedBefore = 0;
    std::function<void()> m_present;
};

}  // namespace Engine
