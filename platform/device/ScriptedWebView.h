#pragma once

#include "platform/device/WebView.h"

#include <string>
#include <vector>

namespace Platform {

// The web view's stand-in for tests and headless runs: no page is drawn, but loads play out
// on the owner's frames (Update): a file that exists starts at the next frame and finishes
// after a set number of frames, a missing one or any other address errs, or, scripted, the
// page never finishes. A test then plays the page: it sends messages, MRAID calls or a
// navigation the way a page would. User scripts go into every page that starts; statements
// run only while a page is there. Every call is written to the log and kept. Main thread.
class ScriptedWebView final : public WebView {
public:
    enum class Outcome { Loads, NeverFinishes, Fails };
    struct Script {
        Outcome outcome = Outcome::Loads;
        int finishAfterFrames = 2;
    };

    // Read when a view loads.
    static void SetScript(Script script);
    // Makes Create give stand-ins; the views made since, oldest first.
    static void Install();
    static const std::vector<ScriptedWebView*>& Live();
    static void Reset();

    ScriptedWebView();
    ~ScriptedWebView() override;

    void SetFrame(const Frame& frame) override;
    void SetLoadingSpinner(bool shown) override;
    void Load(const std::string& url) override;
    void Show(bool fade, float transitionSeconds) override;
    void Hide(bool fade, float transitionSeconds) override;
    void ShowToolbar(ToolbarPosition position, bool animated) override;
    void HideToolbar(bool animated) override;
    void AddUserScript(const std::string& script) override;
    void EvaluateJavaScript(const std::string& statement) override;
    void Reload() override;
    void Update() override;

    // What the page does: a navigation (a message URL is handed over as one; another is
    // asked about and, allowed, loaded), or a message on either scheme.
    void Navigate(const std::string& url);
    void SendMessage(const std::string& path, std::map<std::string, std::string> args = {});
    void SendMraid(const std::string& path, std::map<std::string, std::string> args = {});
    // A request the page makes for a file, a script, an image or a fetch, under the real view's
    // rule: only a file of the page's own folder or a message URL; every other one is refused
    // ("refused request URL") and the first refusal of a page is logged. True: allowed.
    bool Request(const std::string& url);

    bool visible() const { return m_visible; }
    bool pageReady() const { return m_pageReady; }
    const std::string& url() const { return m_url; }
    // Statements run in pages, in order, since the view was made.
    const std::vector<std::string>& evaluated() const { return m_evaluated; }
    // The user scripts that went into the current page.
    const std::vector<std::string>& pageScripts() const { return m_pageScripts; }
    // Every call, one line each ("load URL", "eval STATEMENT", "refused URL", ...).
    const std::vector<std::string>& calls() const { return m_calls; }
    int pagesFinished() const { return m_pagesFinished; }

private:
    void Note(std::string line);

    Script m_script;
    Frame m_frame;
    bool m_visible = false;
    std::string m_url;
    std::vector<std::string> m_userScripts;
    std::vector<std::string> m_pageScripts;
    std::vector<std::string> m_evaluated;
    std::vector<std::string> m_calls;
    // Frames until the pending load starts (0) and then finishes; -1: none pending.
    int m_framesToStart = -1;
    int m_framesToFinish = -1;
    bool m_pageReady = false;
    bool m_loadFails = false;
    int m_pagesFinished = 0;
    bool m_refusalLogged = false;
};

}  // namespace Platform
