#pragma once

#include "platform/engine/Color.h"
#include "platform/engine/Host.h"
#include "platform/engine/Vector2.h"
#include "platform/input/InputEvent.h"
#include "platform/render/DynamicResolution.h"
#include "platform/render/FrameDrawer.h"
#include "platform/render/RenderSystem.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct SDL_Window;

namespace Engine {

class RenderSurface;

struct WindowOptions {
    std::string title = "Police";
    double frameTime = 1.0 / 60.0;
    // The most of the desktop's usable area the window may take; it keeps
    // the screen's shape and is never larger than the screen itself.
    float desktopFraction = 0.9f;
    // A frame over the budget draws the next ones' world smaller (DynamicResolution.h).
    bool dynamicResolution = true;
    double frameBudget = DynamicResolution::DEFAULT_BUDGET;
};

// The window host: a desktop window standing in for the phone's screen,
// running frames in real time on the wall clock (Host.h).
//
// The window shows the screen (Engine::Screen, the configured phone size)
// scaled to fit the desktop, and it may be resized: the picture is fitted
// in, with bars at the sides. Each frame the render system has it drawn
// there (RenderSystem::SetPresenter): straight into the window at the
// window's size, the world smaller while frames cost more than the budget
// (WindowOptions), or, on a frame that is also saved, the saved picture
// scaled in. The window's depth buffer has 24 bits where the driver gives
// them. What the player does becomes input events (platform/input), in
// screen pixels, handed to the input sink (by default Input::QueueEvent, so
// the next frame sees them): the left mouse button pressed, dragged and
// released is finger 0 going down, moving and coming up (a phone has no
// mouse); the other buttons are mouse buttons; the mouse moving with no
// button down moves the mouse position; touches are fingers from 1 up; keys
// are keys (KeyCode.h; keys it does not know are dropped). Closing the
// window asks the application to quit: the run ends after that frame and
// the host leaves, the pause notice then the quit notice, as a phone closing
// the game. A window destroyed from outside (on X11) is closed the same way,
// and nothing more is drawn into it.
//
// A window that loses the focus is in the background: unless the game runs
// there (Application::runInBackground), it hears the pause notice and runs
// no frame until the focus comes back, then hears the resume notice, as a
// phone's game sent away and back. Focus taken by a window of the game's own
// laid over it (SetOwnWindowShown) is not the background.
//
// SDL's video starts with the first window and stops with the last. Main thread.
class WindowHost final : public Host, public FramePresenter {
public:
    using InputSink = std::function<void(const InputEvent&)>;

    // A display a window could open on: DISPLAY or WAYLAND_DISPLAY set, and
    // SDL_VIDEODRIVER not naming a driver that shows nothing (dummy, offscreen).
    static bool DisplayAvailable();

    // Null, with the reason, when no window can be opened.
    static std::unique_ptr<WindowHost> Open(const WindowOptions& options, std::string* error);
    ~WindowHost() override;

    // Where input goes instead of Input::QueueEvent; empty for the default.
    void SetInputSink(InputSink sink);
    // Whether a window of the game's own (a page over the game) is shown now; empty: none.
    void SetOwnWindowShown(std::function<bool()> shown);
    // In the background with the game paused.
    bool suspended() const { return m_suspended; }

    // SDL's number for the window.
    std::uint32_t windowId() const;
    // The window's size in pixels and how the screen maps onto it now.
    int windowWidth() const;
    int windowHeight() const;
    OutputMapping mapping() const;
    // Draws the frame straight into the window and swaps.
    bool DrawAndShow() override;
    // Shows a frame drawn at the screen's size in the window, scaled to fit, and swaps.
    void Show(const RenderSurface& frame) override;
    // A line drawn over the frames shown from now on ("" for none): a debug readout.
    void SetOverlay(std::string text) { m_options.overlay = std::move(text); }
    // The scale the world is drawn at now (1 at full size).
    float worldScale() const { return m_resolution.scale(); }
    const FrameDrawer::Stats& stats() const { return m_drawer.stats(); }
    // A pixel of the window's buffer (upper-left origin) as it holds it now;
    // after a swap only single-buffered windows (SDL's offscreen driver, as
    // tests use) still hold the frame shown.
    Color ReadPixel(int x, int y) const;

    // For tests: handles an SDL event as if the window had sent it.
    void HandleEvent(const void* sdlEvent);

protected:
    void PumpEvents() override;
    bool Suspended() const override { return m_suspended; }
    // Frames keep to the game's target frame rate when it set one, as a phone's display does.
    double PacedFrameTime(double frameTime) const override;

private:
    WindowHost(const WindowOptions& options, SDL_Window* window, void* context);
    void Send(const InputEvent& event);
    // The finger number of a touch (SDL's ids are large numbers); -1 when
    // unknown and not going down, or when every number is taken.
    int FingerSlot(long long id, bool down);
    // The window is gone (destroyed from outside): draw no more, and close.
    void WindowDestroyed();
    // Whether the window is still there; when it was destroyed from outside, closes as above.
    bool StillThere();
    // Presents the drawn frame, unless the window went while it was drawn: false then.
    bool Present();
    void FocusChanged(bool focused);

    static constexpr int MAX_FINGERS = 10;

    SDL_Window* m_window;
    void* m_context;  // SDL's GL context
    InputSink m_sink;
    bool m_mouseDown = false;
    bool m_closeSeen = false;
    bool m_windowGone = false;
    std::function<bool()> m_ownWindowShown;
    bool m_suspended = false;
    bool m_pausedHere = false;  // the pause notice was this window's
    std::vector<std::pair<long long, int>> m_fingers;
    bool m_cursorShown = true;
    FrameDrawer m_drawer;
    FrameDrawer::Options m_options;
    DynamicResolution m_resolution;
    double m_frameStart = 0.0;  // the wall clock when this frame began
};

}  // namespace Engine
