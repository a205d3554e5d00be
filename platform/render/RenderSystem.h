#pragma once

#include "platform/engine/RuntimeSystem.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace Engine {

class RenderSurface;
class ScreenshotWriter;

// What shows the frames in a window (the window host).
class FramePresenter {
public:
    virtual ~FramePresenter() = default;
    // Draws the frame as it is now straight into the window and shows it;
    // false when nothing could be drawn.
    virtual bool DrawAndShow() = 0;
    // Shows a frame drawn at the screen's size (one that is also saved), scaled to fit.
    virtual void Show(const RenderSurface& frame) = 0;
};

// Drawing's part of the frame (SystemPriority::RENDER), for the runs that
// show or save what the screen shows: in the draw phase it draws the screen
// once. A frame to be saved is drawn off-screen at the screen's size
// (RenderSurface.h), queued for a background writer (ScreenshotWriter.h) and
// handed to the presenter, if any, to show scaled; a frame only shown is
// drawn by the presenter straight into its window. It joins the frame only
// when first used: a headless run that asks for no pictures draws nothing
// and costs nothing. Main thread.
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
    // (nor any asked for could not be drawn) since the last call.
    bool FinishWrites();
    std::size_t screenshotsWritten() const;

    // Shows every frame from now on (the window host); null to stop.
    void SetPresenter(FramePresenter* presenter);
    // Frames drawn so far (each drawn at most once, however it is used).
    std::size_t framesDrawn() const { return m_framesDrawn; }

    void OnRender() override;

private:
    RenderSystem();
    ~RenderSystem() override;
    RenderSurface* Surface();
    // Draws the frame as it is now; null when nothing could be drawn.
    RenderSurface* DrawNow();
    void Queue(const RenderSurface& surface, const std::filesystem::path& file);

    std::unique_ptr<RenderSurface> m_surface;
    std::unique_ptr<ScreenshotWriter> m_writer;
    std::filesystem::path m_everyFolder;
    int m_every = 0;
    std::size_t m_failedBefore = 0;
    FramePresenter* m_present = nullptr;
    std::size_t m_framesDrawn = 0;
    std::size_t m_undrawn = 0;  // pictures asked for that could not be drawn
};

}  // namespace Engine
