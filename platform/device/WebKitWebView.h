#pragma once

#include "platform/device/WebView.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Platform {

// The web view of a window run on the desktop: a real page drawn by WebKitGTK in an
// undecorated window of its own, laid over the game window's screen. GTK starts with the
// first view (never in headless runs), and its work is run once a frame on the main thread
// by PumpEvents, which also hands each view's notices to its owner.
//
// Downloaded pages are kept to their own folder: a page is loaded only from a file inside
// the allowed folder (links resolved), and is served to WebKit through a scheme of its own
// that hands out files of the page's folder and nothing else, so a "../" link or a file://
// address in the page reaches nothing. File access from pages is off. The page may navigate
// only to itself and to the two message schemes (whose messages come back through
// onMessage / onMraidMessage and never load); every other navigation is refused and opened
// nowhere. Every other request of the page (images, scripts, styles, fonts, media, fetch, XHR,
// sockets, data: scripts) is refused by WebKit before it leaves, and the first refusal of each
// page is logged. An http(s) address given to Load is not shown in the view: it goes to the device's
// URL opener, and the view then asks its owner to close, as a phone's browser returning.
//
// Built only when WebKitGTK is there (POLICE_WEBKIT is then defined to 1).
class WebKitWebView final : public WebView {
public:
    // Where the game's screen lies on the desktop now: the desktop pixel of the screen's
    // top-left corner and desktop pixels per screen pixel.
    struct Placement {
        int x = 0;
        int y = 0;
        float scale = 1.0f;
        friend bool operator==(const Placement&, const Placement&) = default;
    };
    using PlacementSource = std::function<Placement()>;

    // The scheme the view serves a page's folder through.
    static constexpr const char* PAGE_SCHEME = "zembra-page";

    // Starts GTK once; false with the reason when it cannot (no display, not built).
    static bool Start(std::string* error);
    // Makes WebView::Create give these views, placed by `source`. GTK starts with the first
    // one; where it cannot, Create says why once and gives the recorded stand-in.
    static void Install(PlacementSource source);
    // Called when a page's window is asked to close or is destroyed from outside: it lies
    // over the game's window, so to the player it is that window. Empty: nothing is done.
    static void SetWindowClosedHandler(std::function<void()> handler);
    // A page's window is up over the game's now.
    static bool AnyShown();
    // Pages load only from files inside this folder (links resolved); none before it is set.
    static void SetAllowedFolder(const std::string& folder);
    // Runs GTK's and WebKit's pending work, then hands every view's notices to its owner.
    // Once a frame on the main thread; nothing before Start.
    static void PumpEvents();

    // Requires Start.
    explicit WebKitWebView(PlacementSource source = {});
    ~WebKitWebView() override;

    void SetFrame(const Frame& frame) override;
    void SetLoadingSpinner(bool shown) override;
    void Load(const std::string& url) override;
    void Show(bool fade, float transitionSeconds) override;
    void Hide(bool fade, float transitionSeconds) override;
    void ShowToolbar(ToolbarPosition position, bool animated) override;
    void HideToolbar(bool animated) override;
    void AddUserScript(const std::string& script) override;
    // Its value is never asked for: a statement that throws is not heard of.
    void EvaluateJavaScript(const std::string& statement) override;
    void Reload() override;
    void Update() override;

    // Runs a script in the page and waits (pumping) for its value as text; none, with the
    // error, when it throws, no page is there or the time runs out. For tests and tools.
    std::optional<std::string> RunScript(const std::string& script, double timeoutSeconds,
                                         std::string* error = nullptr);
    // The page's own address as the view serves it (the page scheme), empty before a load.
    std::string servedUrl() const;
    bool pageFinished() const;
    bool visible() const;

    struct Impl;

private:
    std::shared_ptr<Impl> m_impl;
};

}  // namespace Platform
