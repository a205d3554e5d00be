#pragma once

#include "platform/engine/Host.h"

#include <cstdint>
#include <memory>

namespace Engine {
class WindowHost;
struct InputEvent;
}  // namespace Engine

namespace App {

// Which web view a run's pages go to. A window run shows them in WebKit views laid over the
// game window, their work run once a frame before the game's; a headless run (or a window
// where WebKit cannot start) keeps the stand-in, and never starts GTK.
class WebPages final : public Engine::HostEventSource {
public:
    // False when the build has no WebKit: the stand-in stays. GTK starts with the first view.
    bool UseWindow(const Engine::WindowHost& window);
    // Before the window goes: views made or moved from now on keep the last placement.
    void ForgetWindow();
    // Puts back the default view maker.
    ~WebPages() override;

    void Pump(std::int64_t frame) override;

    // A page's window is up over the game's window now.
    bool Covering() const;
    // While a page lies over the game, what the game's window hears is no tap on the game (the
    // page takes the player's taps): only releases go on, so a press begun before it lets go.
    static bool PassesUnderPage(const Engine::InputEvent& event, bool pageShown);

private:
    struct Window;
    std::shared_ptr<Window> m_window;
    bool m_installed = false;
};

}  // namespace App
