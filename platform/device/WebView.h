#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Platform {

// An embedded web page over the game: the promotion's click-through page and its HTML
// creatives. A view exists from Create until it is destroyed (its owner lets it go);
// the page's notices come back on the main thread through the handlers below.
//
// The desktop build has no browser engine yet: Create makes a RecordedWebView, which
// draws nothing and notes every call, so the callers can be run and checked headless.
class WebView {
public:
    struct Frame {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
        friend bool operator==(const Frame&, const Frame&) = default;
    };
    enum class ToolbarPosition { Top, Bottom };

    using Factory = std::function<std::unique_ptr<WebView>()>;

    // A message from the page: a navigation to "<scheme>://<path>?<name>=<value>&..." that
    // the view stops and hands over instead of loading.
    struct Message {
        std::string path;
        std::map<std::string, std::string> args;
        friend bool operator==(const Message&, const Message&) = default;
    };
    // The page bridge's scheme, and MRAID's.
    static constexpr const char* MESSAGE_SCHEME = "zembra";
    static constexpr const char* MRAID_SCHEME = "mraid";
    // The message a URL of `scheme` carries (arguments percent-decoded); none for another
    // scheme or a malformed escape.
    static std::optional<Message> ParseMessage(const std::string& url, const std::string& scheme);

    virtual ~WebView() = default;

    // A new view, hidden; a test or a platform back end may replace the maker.
    static std::unique_ptr<WebView> Create();
    static void SetFactory(Factory factory);

    virtual void SetFrame(const Frame& frame) = 0;
    virtual void SetLoadingSpinner(bool shown) = 0;
    // A local file or an http(s) address; the view refuses anything else.
    virtual void Load(const std::string& url) = 0;
    virtual void Show(bool fade, float transitionSeconds) = 0;
    virtual void Hide(bool fade, float transitionSeconds) = 0;
    virtual void ShowToolbar(ToolbarPosition position, bool animated) = 0;
    virtual void HideToolbar(bool animated) = 0;
    // A script run at the start of every page the view loads from now on, reloads included.
    virtual void AddUserScript(const std::string& script) { (void)script; }
    // A statement run in the page now (dropped when no page is there).
    virtual void EvaluateJavaScript(const std::string& statement) { (void)statement; }
    virtual void Reload() {}
    // Once a frame on the main thread, by the view's owner: the back end delivers its
    // notices here.
    virtual void Update() {}

    // Page notices (the url that started or finished loading).
    std::function<void(const std::string& url)> onPageStarted;
    std::function<void(const std::string& url)> onPageFinished;
    // The user asks to close the view; true lets it close.
    std::function<bool()> onShouldClose;
    // The page could not be loaded.
    std::function<void(const std::string& url, const std::string& error)> onLoadError;
    // Messages on the view's own scheme, and MRAID calls.
    std::function<void(const Message& message)> onMessage;
    std::function<void(const Message& message)> onMraidMessage;
    // Asked before any navigation other than to a message scheme; false refuses it. Without
    // it every navigation the view can load goes ahead.
    std::function<bool(const std::string& url)> onShouldStartLoad;
};

// The stand-in view: each call is noted as one line ("frame 0 0 1080 1920", "load URL",
// "show fade=0 0.4", "toolbar bottom animated=0", "destroy", ...) in a process-wide log,
// and a test plays the page's notices with the Fire operations.
class RecordedWebView final : public WebView {
public:
    RecordedWebView();
    ~RecordedWebView() override;

    void SetFrame(const Frame& frame) override;
    void SetLoadingSpinner(bool shown) override;
    void Load(const std::string& url) override;
    void Show(bool fade, float transitionSeconds) override;
    void Hide(bool fade, float transitionSeconds) override;
    void ShowToolbar(ToolbarPosition position, bool animated) override;
    void HideToolbar(bool animated) override;

    void FirePageStarted(const std::string& url);
    void FirePageFinished(const std::string& url);
    // What the view does when closed from its own button: asks, and reports the answer.
    bool FireShouldClose();

    bool visible() const { return m_visible; }
    const std::string& url() const { return m_url; }

    // Lines of every view since the last Reset, oldest first.
    static std::vector<std::string> Calls();
    // The live stand-in views, oldest first.
    static std::vector<RecordedWebView*> Live();
    // Forgets the lines and puts back the default maker.
    static void Reset();

private:
    bool m_visible = false;
    std::string m_url;
};

}  // namespace Platform
