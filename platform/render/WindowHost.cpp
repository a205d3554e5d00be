#include "platform/render/WindowHost.h"

#include "platform/device/Log.h"
#include "platform/engine/Application.h"
#include "platform/engine/Screen.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/EventSystem.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace Engine {

namespace {

bool Set(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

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
    SDL_Window* window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                          SDL_WINDOWPOS_CENTERED, w, h, SDL_WINDOW_RESIZABLE);
    if (!window) {
        std::string why = std::string("no window: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return fail(why);
    }
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) {
        std::string why = std::string("no renderer for the window: ") + SDL_GetError();
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return fail(why);
    }
    Platform::Log::Info("render", "window {}x{} for a {}x{} screen (driver {})", w, h, sw, sh,
                        SDL_GetCurrentVideoDriver());
    return std::unique_ptr<WindowHost>(new WindowHost(options.frameTime, window, renderer));
}

WindowHost::WindowHost(double frameTime, SDL_Window* window, SDL_Renderer* renderer)
    : Host(frameTime),
      m_window(window),
      m_renderer(renderer),
      m_drawer(std::make_unique<FrameDrawer>(renderer)) {
    SetClock(&WallClock::Instance());
    RenderSystem::Instance().SetPresenter([this] { Present(); });
}

WindowHost::~WindowHost() {
    if (RenderSystem* r = RenderSystem::Existing()) r->SetPresenter({});
    SetClock(nullptr);
    m_drawer.reset();
    SDL_DestroyRenderer(m_renderer);
    SDL_DestroyWindow(m_window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void WindowHost::SetInputSink(InputSink sink) {
    m_sink = std::move(sink);
}

void WindowHost::SendToUI(const WindowInputEvent& event) {
    switch (event.kind) {
        case WindowInputEvent::Kind::TouchDown:
            UI::EventSystem::QueuePointerDown(event.position, event.finger);
            break;
        case WindowInputEvent::Kind::TouchUp:
            UI::EventSystem::QueuePointerUp(event.position, event.finger);
            break;
        default:
            break;
    }
}

void WindowHost::Send(const WindowInputEvent& event) {
    if (m_sink) {
        m_sink(event);
    } else {
        SendToUI(event);
    }
}

int WindowHost::windowWidth() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(m_renderer, &w, &h);
    return w;
}

int WindowHost::windowHeight() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(m_renderer, &w, &h);
    return h;
}

OutputMapping WindowHost::mapping() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(m_renderer, &w, &h);
    return OutputMapping::Fit(w, h);
}

void WindowHost::Present() {
    m_drawer->Draw(mapping());
    SDL_RenderPresent(m_renderer);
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
    SDL_Event e;
    while (SDL_PollEvent(&e))
        HandleEvent(&e);
}

void WindowHost::HandleEvent(const void* sdlEvent) {
    const SDL_Event& e = *static_cast<const SDL_Event*>(sdlEvent);
    const OutputMapping map = mapping();
    auto touch = [this](WindowInputEvent::Kind kind, int finger, Vector2 at) {
        WindowInputEvent ev;
        ev.kind = kind;
        ev.finger = finger;
        ev.position = at;
        Send(ev);
    };
    switch (e.type) {
        case SDL_QUIT:
            if (!m_closeSeen) {
                m_closeSeen = true;
                Platform::Log::Info("render", "window closed: the game pauses, then quits");
                Application::Quit();
            }
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
                SDL_Event quit{};
                quit.type = SDL_QUIT;
                HandleEvent(&quit);
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            // Touches arrive as fingers of their own.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            m_mouseDown = true;
            touch(WindowInputEvent::Kind::TouchDown, 0,
                  map.ToScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID || !m_mouseDown) break;
            touch(WindowInputEvent::Kind::TouchMove, 0,
                  map.ToScreen(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT ||
                !m_mouseDown)
                break;
            m_mouseDown = false;
            touch(WindowInputEvent::Kind::TouchUp, 0,
                  map.ToScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Fingers come as fractions of the window.
            const Vector2 at = map.ToScreen(e.tfinger.x * static_cast<float>(map.width),
                                            e.tfinger.y * static_cast<float>(map.height));
            const auto kind = e.type == SDL_FINGERDOWN ? WindowInputEvent::Kind::TouchDown
                              : e.type == SDL_FINGERUP ? WindowInputEvent::Kind::TouchUp
                                                       : WindowInputEvent::Kind::TouchMove;
            const int finger =
                FingerSlot(static_cast<long long>(e.tfinger.fingerId), e.type == SDL_FINGERDOWN);
            if (finger < 0) break;
            touch(kind, finger, at);
            if (e.type == SDL_FINGERUP)
                std::erase_if(m_fingers, [&](const auto& f) {
                    return f.first == static_cast<long long>(e.tfinger.fingerId);
                });
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            if (e.key.repeat) break;
            WindowInputEvent ev;
            ev.kind = e.type == SDL_KEYDOWN ? WindowInputEvent::Kind::KeyDown
                                            : WindowInputEvent::Kind::KeyUp;
            ev.key = SDL_GetKeyName(e.key.keysym.sym);
            Send(ev);
            break;
        }
        default:
            break;
    }
}

}  // namespace Engine
