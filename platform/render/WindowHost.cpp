#include "platform/render/WindowHost.h"

#include "platform/device/Log.h"
#include "platform/engine/Application.h"
#include "platform/engine/Screen.h"
#include "platform/input/Input.h"
#include "platform/input/KeyCode.h"
#include "platform/render/GLContext.h"
#include "platform/render/RenderSurface.h"
#include "platform/render/RenderSystem.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace Engine {

namespace {

bool Set(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

// SDL's right, middle and side buttons as the input layer numbers them.
int MouseButton(Uint8 sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_RIGHT:
            return 1;
        case SDL_BUTTON_MIDDLE:
            return 2;
        case SDL_BUTTON_X1:
            return 3;
        case SDL_BUTTON_X2:
            return 4;
        default:
            return -1;
    }
}

// The desktop's keys that the game knows; others are dropped.
std::optional<KeyCode> KeyFor(SDL_Keycode k) {
    if (k >= SDLK_a && k <= SDLK_z)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (k - SDLK_0));
    if (k >= SDLK_F1 && k <= SDLK_F12)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (k - SDLK_F1));
    switch (k) {
        case SDLK_BACKSPACE:
            return KeyCode::Backspace;
        case SDLK_TAB:
            return KeyCode::Tab;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return KeyCode::Return;
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            return KeyCode::Escape;
        case SDLK_SPACE:
            return KeyCode::Space;
        case SDLK_DELETE:
            return KeyCode::Delete;
        case SDLK_UP:
            return KeyCode::UpArrow;
        case SDLK_DOWN:
            return KeyCode::DownArrow;
        case SDLK_LEFT:
            return KeyCode::LeftArrow;
        case SDLK_RIGHT:
            return KeyCode::RightArrow;
        case SDLK_LSHIFT:
            return KeyCode::LeftShift;
        case SDLK_RSHIFT:
            return KeyCode::RightShift;
        case SDLK_LCTRL:
            return KeyCode::LeftControl;
        case SDLK_RCTRL:
            return KeyCode::RightControl;
        case SDLK_LALT:
            return KeyCode::LeftAlt;
        case SDLK_RALT:
            return KeyCode::RightAlt;
        default:
            return std::nullopt;
    }
}

#if defined(SDL_VIDEO_DRIVER_X11)
// A window destroyed by someone else (a tool, a desktop gone wrong) is a closed window. What
// SDL sends for the frame in flight then fails with an X error, which Xlib's own handler
// answers by ending the process, so nothing is saved; and once GTK runs (a promotion page)
// its handler swallows every error of SDL's connection and the game runs on unseen. Errors
// about the game's window are taken here instead and end the run as a close does; every
// other error goes on to the handler that was there before.
namespace WindowGone {

Display* s_display = nullptr;
::Window s_window = 0;
bool s_gone = false;
XErrorHandler s_previous = nullptr;

int OnError(Display* display, XErrorEvent* error) {
    if (display == s_display && s_window != 0) {
        const bool aboutOurs = error->resourceid == s_window;
        const bool drawing = error->error_code == BadWindow || error->error_code == BadDrawable ||
                             error->error_code == BadPixmap || error->error_code == BadGC ||
                             error->error_code == BadMatch;
        // After the window went, what was drawn for it fails too.
        if (drawing && (aboutOurs || s_gone)) {
            s_gone = true;
            return 0;
        }
    }
    return s_previous ? s_previous(display, error) : 0;
}

// Ours goes first again if another library put its own in since (GTK does when it starts).
void Install() {
    const XErrorHandler before = XSetErrorHandler(&OnError);
    if (before != &OnError) s_previous = before;
}

void Watch(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    s_display = info.info.x11.display;
    s_window = info.info.x11.window;
    s_gone = false;
    Install();
    // SDL passes its X events on, so the window's destruction is heard as it happens.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

void Forget() {
    s_display = nullptr;
    s_window = 0;
    s_gone = false;
}

bool IsOurDestruction(const XEvent& x) {
    return x.type == DestroyNotify && s_window != 0 && x.xdestroywindow.window == s_window;
}

bool IsDestroyNotice(const SDL_Event& e) {
    if (e.type != SDL_SYSWMEVENT || !e.syswm.msg || e.syswm.msg->subsystem != SDL_SYSWM_X11)
        return false;
    return IsOurDestruction(e.syswm.msg->msg.x11.event);
}

// Mesa's software driver renders on threads of its own, and a window destroyed after this
// frame's events were read crashed them as they drew into it. One round trip before drawing
// hears a destruction that came since, so drawing starts only into a live window.
bool DestroyedSincePump() {
    if (!s_display || s_window == 0) return false;
    if (s_gone) return true;
    XSync(s_display, False);
    if (s_gone) return true;
    auto destroyNotice = [](Display*, XEvent* e, XPointer) -> Bool {
        return IsOurDestruction(*e) ? True : False;
    };
    // Taken off the queue: the window is done with either way.
    XEvent event;
    if (XCheckIfEvent(s_display, &event, destroyNotice, nullptr) == True) s_gone = true;
    return s_gone;
}

}  // namespace WindowGone
#else
namespace WindowGone {
inline bool s_gone = false;
inline void Install() {}
inline void Watch(SDL_Window*) {}
inline void Forget() {}
inline bool IsDestroyNotice(const SDL_Event&) {
    return false;
}
inline bool DestroyedSincePump() {
    return false;
}
}  // namespace WindowGone
#endif

}  // namespace

bool WindowHost::DisplayAvailable() {
    if (const char* driver = std::getenv("SDL_VIDEODRIVER"); driver && *driver) {
        if (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0)
            return false;
    }
    return Set("DISPLAY") || Set("WAYLAND_DISPLAY");
}

std::unique_ptr<WindowHost> WindowHost::Open(const WindowOptions& options, std::string* error) {
    auto fail = [error](const std::string& why) -> std::unique_ptr<WindowHost> {
        if (error) *error = why;
        return nullptr;
    };
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return fail(std::string("video did not start: ") + SDL_GetError());
    // The screen's shape, as large as the desktop allows.
    const int sw = Screen::width(), sh = Screen::height();
    float scale = 1.0f;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
        const float f = std::clamp(options.desktopFraction, 0.1f, 1.0f);
        scale = std::min(
            {1.0f, usable.w * f / static_cast<float>(sw), usable.h * f / static_cast<float>(sh)});
    }
    const int w = std::max(1, static_cast<int>(std::lround(sw * scale)));
    const int h = std::max(1, static_cast<int>(std::lround(sh * scale)));
    // Loaded once and kept: SDL would unload the GL library with the last
    // window, and the driver's memory would then read as leaked.
    static bool glLoaded = false;
    if (!glLoaded) {
        if (SDL_GL_LoadLibrary(nullptr) != 0)
            return fail(std::string("no OpenGL library: ") + SDL_GetError());
        glLoaded = true;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // Frames are drawn into the window itself: as deep a depth buffer as the
    // off-screen pictures have, or less where the driver has none that deep.
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    std::string why;
    for (const int depth : {24, 16}) {
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, depth);
        window =
            SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             w, h, SDL_WINDOW_RESIZABLE | SDL_WINDOW_OPENGL);
        if (!window) {
            why = std::string("no window: ") + SDL_GetError();
            continue;
        }
        context = SDL_GL_CreateContext(window);
        if (context) break;
        why = std::string("no OpenGL ES 3 context for the window: ") + SDL_GetError();
        SDL_DestroyWindow(window);
        window = nullptr;
    }
    if (!context) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return fail(why);
    }
    // The host paces frames itself.
    SDL_GL_SetSwapInterval(0);
    Platform::Log::Info("render", "window {}x{} for a {}x{} screen (driver {})", w, h, sw, sh,
                        SDL_GetCurrentVideoDriver());
    return std::unique_ptr<WindowHost>(new WindowHost(options, window, context));
}

WindowHost::WindowHost(const WindowOptions& options, SDL_Window* window, void* context)
    : Host(options.frameTime),
      m_window(window),
      m_context(context),
      m_resolution(options.frameBudget, options.dynamicResolution) {
    SetClock(&WallClock::Instance());
    WindowGone::Watch(m_window);
    GLContext::SetWindowContext(m_window, m_context);
    RenderSystem::Instance().SetPresenter(this);
}

WindowHost::~WindowHost() {
    if (RenderSystem* r = RenderSystem::Existing()) r->SetPresenter(nullptr);
    SetClock(nullptr);
    // What was made on the GPU in the window's context goes with it.
    GLContext::SetWindowContext(nullptr, nullptr);
    // A window destroyed from outside fails to go once more.
    WindowGone::Install();
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(m_context));
    SDL_DestroyWindow(m_window);
    WindowGone::Forget();
    // SDL's video stays up for the rest of the process: quitting it unloads
    // the GL driver, whose start-up memory would then read as leaked, and a
    // later window would load it all again.
}

void WindowHost::SetInputSink(InputSink sink) {
    m_sink = std::move(sink);
}

void WindowHost::Send(const InputEvent& event) {
    if (m_sink) {
        m_sink(event);
    } else {
        Input::QueueEvent(event);
    }
}

std::uint32_t WindowHost::windowId() const {
    return SDL_GetWindowID(m_window);
}

double WindowHost::PacedFrameTime(double frameTime) const {
    const int rate = Engine::Application::targetFrameRate();
    return rate > 0 ? 1.0 / rate : frameTime;
}

int WindowHost::windowWidth() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(m_window, &w, &h);
    return w;
}

int WindowHost::windowHeight() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(m_window, &w, &h);
    return h;
}

OutputMapping WindowHost::mapping() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(m_window, &w, &h);
    return OutputMapping::Fit(w, h);
}

bool WindowHost::DrawAndShow() {
    if (m_windowGone || !GLContext::MakeCurrent() || !StillThere()) return false;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    m_options.worldScale = m_resolution.scale();
    const bool drawn = m_drawer.Draw(mapping(), m_options);
    if (!Present()) return false;
    // The swap waits for the picture: what the frame cost is known now.
    m_resolution.FrameCost(WallClock::Instance().Now() - m_frameStart);
    return drawn;
}

void WindowHost::Show(const RenderSurface& frame) {
    if (m_windowGone || !GLContext::MakeCurrent() || !StillThere()) return;
    const OutputMapping map = mapping();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, map.width, map.height);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // The screen's rectangle in the window, in GL's rows from the bottom.
    const float sw = static_cast<float>(Screen::width()) * map.scale;
    const float sh = static_cast<float>(Screen::height()) * map.scale;
    const int x = static_cast<int>(std::lround(map.offset.x));
    const int y = static_cast<int>(std::lround(static_cast<float>(map.height) - map.offset.y - sh));
    frame.BlitTo(x, y, static_cast<int>(std::lround(sw)), static_cast<int>(std::lround(sh)));
    Present();
}

bool WindowHost::StillThere() {
    if (!WindowGone::DestroyedSincePump()) return true;
    WindowDestroyed();
    return false;
}

bool WindowHost::Present() {
    // Drawing a frame takes long enough in software for the window to go meanwhile; the swap
    // would then hand the software rasteriser a window that is gone.
    if (!StillThere()) return false;
    SDL_GL_SwapWindow(m_window);
    return true;
}

Color WindowHost::ReadPixel(int x, int y) const {
    if (!GLContext::MakeCurrent()) return Color::clear();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    std::uint8_t p[4] = {};
    glReadPixels(x, windowHeight() - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

void WindowHost::WindowDestroyed() {
    if (m_windowGone) return;
    m_windowGone = true;
    Platform::Log::Info("render", "the window was destroyed: nothing more is drawn");
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    HandleEvent(&quit);
}

void WindowHost::SetOwnWindowShown(std::function<bool()> shown) {
    m_ownWindowShown = std::move(shown);
}

void WindowHost::FocusChanged(bool focused) {
    if (focused) {
        if (!m_suspended) return;
        m_suspended = false;
        Platform::Log::Info("render", "the window has the focus again: the game resumes");
        if (m_pausedHere) Pause(false);
        m_pausedHere = false;
        return;
    }
    if (m_suspended || m_closeSeen || Application::runInBackground()) return;
    if (m_ownWindowShown && m_ownWindowShown()) return;
    m_suspended = true;
    Platform::Log::Info("render", "the window lost the focus: the game pauses in the background");
    // Already paused (a store review sheet): that pause's end is not ours to send.
    m_pausedHere = !Application::isPaused();
    if (m_pausedHere) Pause(true);
}

int WindowHost::FingerSlot(long long id, bool down) {
    for (const auto& [known, slot] : m_fingers) {
        if (known == id) return slot;
    }
    if (!down) return -1;
    // The mouse is finger 0; touches take the lowest free number from 1.
    for (int slot = 1; slot < MAX_FINGERS; ++slot) {
        const bool used = std::any_of(m_fingers.begin(), m_fingers.end(),
                                      [slot](const auto& f) { return f.second == slot; });
        if (!used) {
            m_fingers.emplace_back(id, slot);
            return slot;
        }
    }
    return -1;
}

void WindowHost::PumpEvents() {
    m_frameStart = WallClock::Instance().Now();
    WindowGone::Install();
    SDL_Event e;
    while (SDL_PollEvent(&e))
        HandleEvent(&e);
    if (WindowGone::s_gone) WindowDestroyed();
    const bool show = Engine::Input::cursorVisible();
    if (show != m_cursorShown) {
        SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
        m_cursorShown = show;
    }
}

void WindowHost::HandleEvent(const void* sdlEvent) {
    const SDL_Event& e = *static_cast<const SDL_Event*>(sdlEvent);
    const OutputMapping map = mapping();
    auto at = [&map](int x, int y) {
        return map.ToScreen(static_cast<float>(x), static_cast<float>(y));
    };
    switch (e.type) {
        case SDL_QUIT:
            if (!m_closeSeen) {
                m_closeSeen = true;
                Platform::Log::Info("render", "window closed: the game pauses, then quits");
                Application::Quit();
            }
            break;
        case SDL_SYSWMEVENT:
            if (WindowGone::IsDestroyNotice(e)) WindowDestroyed();
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
                SDL_Event quit{};
                quit.type = SDL_QUIT;
                HandleEvent(&quit);
            } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                FocusChanged(false);
            } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                FocusChanged(true);
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // Touches arrive as fingers of their own.
            if (e.button.which == SDL_TOUCH_MOUSEID) break;
            const bool down = e.type == SDL_MOUSEBUTTONDOWN;
            const Vector2 p = at(e.button.x, e.button.y);
            if (e.button.button == SDL_BUTTON_LEFT) {
                if (down == m_mouseDown) break;
                m_mouseDown = down;
                Send(down ? InputEvent::TouchDown(0, p) : InputEvent::TouchUp(0, p));
                break;
            }
            const int button = MouseButton(e.button.button);
            if (button < 0) break;
            Send(down ? InputEvent::MouseDown(button, p) : InputEvent::MouseUp(button, p));
            break;
        }
        case SDL_MOUSEMOTION: {
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            const Vector2 p = at(e.motion.x, e.motion.y);
            Send(m_mouseDown ? InputEvent::TouchMove(0, p) : InputEvent::MouseMove(p));
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Fingers come as fractions of the window.
            const Vector2 p = map.ToScreen(e.tfinger.x * static_cast<float>(map.width),
                                           e.tfinger.y * static_cast<float>(map.height));
            const long long id = static_cast<long long>(e.tfinger.fingerId);
            const int finger = FingerSlot(id, e.type == SDL_FINGERDOWN);
            if (finger < 0) break;
            if (e.type == SDL_FINGERDOWN) {
                Send(InputEvent::TouchDown(finger, p));
            } else if (e.type == SDL_FINGERMOTION) {
                Send(InputEvent::TouchMove(finger, p));
            } else {
                Send(InputEvent::TouchUp(finger, p));
                std::erase_if(m_fingers, [id](const auto& f) { return f.first == id; });
            }
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            if (e.key.repeat) break;
            const std::optional<KeyCode> key = KeyFor(e.key.keysym.sym);
            if (!key) break;
            Send(e.type == SDL_KEYDOWN ? InputEvent::KeyDown(*key) : InputEvent::KeyUp(*key));
            break;
        }
        default:
            break;
    }
}

}  // namespace Engine
