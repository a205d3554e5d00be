/*
 * Connects web pages to the game's window: it tells the page layer where the game's picture lies
 * on the desktop, passes on its events and decides which game input still counts while a page is
 * up. UseWindow must succeed first for Covering to report a page. Built without WebKit, pages are
 * reported as unavailable and the rest does nothing.
 */
#include "app/WebPages.h"

#include "core/WebResources/WebResourcesManager.h"
#include "platform/device/Log.h"
#include "platform/device/Screen.h"
#include "platform/device/WebView.h"
#include "platform/engine/Application.h"
#include "platform/input/InputEvent.h"
#include "platform/render/WindowHost.h"

#if POLICE_WEBKIT
#include "platform/device/WebKitWebView.h"

#include <SDL.h>
#endif

namespace App {

// Shared by this object and the placement callback, so the callback stays valid whichever of them
// goes first. It also keeps the last place found, for use once the host is gone.
struct WebPages::Window {
    const Engine::WindowHost* host = nullptr;
    int x = 0;
    int y = 0;
    float scale = 1.0f;
};

bool WebPages::UseWindow(const Engine::WindowHost& window) {
#if POLICE_WEBKIT
    // Pages come only from the promotion files the web-resource cache keeps.
    Platform::WebKitWebView::SetAllowedFolder(
        ZBCore::WebResources::WebResourcesManager::CACHED_RESOURCES_PATH().string());
    m_window = std::make_shared<Window>();
    m_window->host = &window;
    auto placement = [state = m_window] {
        if (const Engine::WindowHost* host = state->host) {
            int x = 0;
            int y = 0;
            if (SDL_Window* sdlWindow = SDL_GetWindowFromID(host->windowId()))
                SDL_GetWindowPosition(sdlWindow, &x, &y);
            const Engine::OutputMapping mapping = host->mapping();
            // The picture is fitted in with bars; the mapping's offset is from the bottom-left.
            const float shown = static_cast<float>(Platform::Screen::height()) * mapping.scale;
            state->x = x + static_cast<int>(mapping.offset.x);
            // Turns the offset from the bottom into a distance from the top. With a window 1000
            // high, an offset of 50 and a picture 800 high, the picture starts 1000 - 50 - 800 =
            // 150 below the window's top.
            state->y = y + static_cast<int>(static_cast<float>(host->windowHeight()) -
                                            mapping.offset.y - shown);
            state->scale = mapping.scale;
        }
        return Platform::WebKitWebView::Placement{state->x, state->y, state->scale};
    };
    Platform::WebKitWebView::Install(placement);
    Platform::WebKitWebView::SetWindowClosedHandler([] {
        Platform::Log::Info("app", "a page's window closed: the game pauses, then quits");
        Engine::Application::Quit();
    });
    m_installed = true;
    return true;
#else
    (void)window;
    Platform::Log::Info("app", "built without WebKitGTK: web pages are not shown");
    return false;
#endif
}

// To be called before the host is destroyed, since the callback reads it through a plain pointer.
// Afterwards the callback answers with the last stored place. Does nothing if no window was taken
// up.
void WebPages::ForgetWindow() {
    if (m_window) m_window->host = nullptr;
}

// Without a successful UseWindow it returns early and leaves the page factory as it is.
WebPages::~WebPages() {
    if (!m_installed) return;
    Platform::WebView::SetFactory(nullptr);
#if POLICE_WEBKIT
    Platform::WebKitWebView::SetWindowClosedHandler({});
#endif
}

bool WebPages::Covering() const {
#if POLICE_WEBKIT
    return m_installed && Platform::WebKitWebView::AnyShown();
#else
    return false;
#endif
}

// While a page is shown, releases still reach the game and other events are held back. A key
// pressed before the page opened can thus be let go and does not stay down, while a new press on
// the page starts nothing in the game.
bool WebPages::PassesUnderPage(const Engine::InputEvent& event, bool pageShown) {
    using Kind = Engine::InputEvent::Kind;
    if (!pageShown) return true;
    return event.kind == Kind::TouchUp || event.kind == Kind::MouseUp || event.kind == Kind::KeyUp;
}

void WebPages::Pump(std::int64_t) {
#if POLICE_WEBKIT
    Platform::WebKitWebView::PumpEvents();
#endif
}

}  // namespace App
