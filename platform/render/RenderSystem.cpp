/*
 * Draws the screen into a surface, for screenshots and for a presenter that shows frames. At each
 * render step OnRender either leaves drawing to the presenter or, on a capture frame, draws
 * through DrawNow, queues the pixels for the writer and shows that same picture. Files are written
 * later, so failures come to light in FinishWrites.
 */
#include "platform/render/RenderSystem.h"

#include "platform/device/Log.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Time.h"
#include "platform/render/RenderSurface.h"
#include "platform/render/ScreenshotWriter.h"

#include <fmt/format.h>

#include <algorithm>
#include <system_error>
#include <thread>

namespace Engine {

namespace {

RenderSystem* s_instance = nullptr;

// Writers, and bands each compresses at once: enough to keep up with a
// picture every few frames, leaving cores for the game.
int WriterThreads() {
    const unsigned cores = std::thread::hardware_concurrency();
    // Clamped because few cores divide to 0, as does an unknown count, reported as 0: 2 cores give
    // 1, 12 give 3, 32 give 4.
    return static_cast<int>(std::clamp(cores / 4u, 1u, 4u));
}

}  // namespace

RenderSystem& RenderSystem::Instance() {
    static RenderSystem* system = [] {
        static RenderSystem s;
        Runtime::AddSystem(s, SystemPriority::RENDER);
        return &s;
    }();
    return *system;
}

// Null until Instance() has first run, so callers can ask without creating and registering the
// system.
RenderSystem* RenderSystem::Existing() {
    return s_instance;
}

RenderSystem::RenderSystem() {
    s_instance = this;
}

// At the end of the process; the frame's list of systems may be gone by then.
RenderSystem::~RenderSystem() {
    s_instance = nullptr;
}

// Rebuilt when the screen size changes, so a pointer from an earlier call may dangle. After a
// failed Create the member is null and the next call tries again.
RenderSurface* RenderSystem::Surface() {
    const int w = Screen::width(), h = Screen::height();
    if (!m_surface || m_surface->width() != w || m_surface->height() != h) {
        m_surface.reset();
        m_surface = RenderSurface::Create(w, h);
    }
    return m_surface.get();
}

RenderSurface* RenderSystem::DrawNow() {
    RenderSurface* surface = Surface();
    if (!surface || !surface->DrawFrame()) return nullptr;
    ++m_framesDrawn;
    return surface;
}

// Takes a copy of the pixels, so the surface can be drawn over while the file is still being
// written.
void RenderSystem::Queue(const RenderSurface& surface, const std::filesystem::path& file) {
    if (!m_writer) m_writer = std::make_unique<ScreenshotWriter>(WriterThreads(), WriterThreads());
    std::vector<std::uint8_t> pixels = m_writer->TakeBuffer();
    surface.CopyPixelsInto(pixels);
    m_writer->Queue(file, surface.width(), surface.height(), std::move(pixels));
}

void RenderSystem::SaveEveryNthFrame(std::filesystem::path folder, int n) {
    // An interval below 1 turns capturing off.
    m_every = n >= 1 ? n : 0;
    m_everyFolder = std::move(folder);
    if (m_every == 0) return;
    std::error_code ec;
    std::filesystem::create_directories(m_everyFolder, ec);
    if (ec) {
        Platform::Log::Error("render", "screenshot folder {} cannot be made: {}",
                             m_everyFolder.string(), ec.message());
    }
}

bool RenderSystem::SaveScreenshot(const std::filesystem::path& file) {
    RenderSurface* surface = DrawNow();
    if (!surface) {
        Platform::Log::Error("render", "screenshot {} not taken", file.string());
        return false;
    }
    Queue(*surface, file);
    // True means drawn and queued, not yet on disk.
    return true;
}

// Reports only on what happened since the last call. The writer's failure count is a running
// total, so it is compared with the previous one: 2 then 2 again means no new failures.
bool RenderSystem::FinishWrites() {
    const bool drawn = m_undrawn == 0;
    m_undrawn = 0;
    if (!m_writer) return drawn;
    m_writer->Finish();
    const std::size_t failed = m_writer->failed();
    const bool ok = failed == m_failedBefore;
    m_failedBefore = failed;
    return ok && drawn;
}

std::size_t RenderSystem::screenshotsWritten() const {
    return m_writer ? m_writer->written() : 0;
}

void RenderSystem::SetPresenter(FramePresenter* presenter) {
    m_present = presenter;
}

void RenderSystem::OnRender() {
    // The first test also keeps the modulo from dividing by 0. An interval of 30 captures frames
    // 30, 60 and so on.
    const bool capture = m_every > 0 && Time::frameCount() % m_every == 0;
    if (!capture && !m_present) return;
    if (!capture) {
        if (m_present->DrawAndShow()) ++m_framesDrawn;
        return;
    }
    RenderSurface* surface = DrawNow();
    if (!surface) {
        // No picture to save: the run's FinishWrites says so.
        ++m_undrawn;
        return;
    }
    Queue(*surface, m_everyFolder / fmt::format(FRAME_FILE_PATTERN, Time::frameCount()));
    // Shows the picture already drawn, so a captured frame is drawn and counted once.
    if (m_present) m_present->Show(*surface);
}

}  // namespace Engine
