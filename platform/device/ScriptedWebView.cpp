/*
 * Plays the part of a web view without rendering: page loads follow a preset script, and what
 * happens is noted as text lines. Load only sets up countdowns; calls to Update run them down and
 * fire the start, finish or error handlers. Navigate, SendMessage and SendMraid act as the page
 * and call the message handlers at once. The preset script and the list of live views are shared
 * by all instances without a lock.
 */
#include "platform/device/ScriptedWebView.h"

#include "platform/device/Log.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>

namespace Platform {

namespace {

ScriptedWebView::Script s_script;
// Non-owning pointers in order of creation; each view adds itself when constructed and removes
// itself when destroyed.
std::vector<ScriptedWebView*> s_live;

bool StartsWith(const std::string& text, std::string_view prefix) {
    // Searching backwards from position 0 can match only at the start, so the rest of the text is
    // not scanned.
    return text.rfind(prefix, 0) == 0;
}

std::string FilePathOf(const std::string& url) {
    if (StartsWith(url, "file://")) return url.substr(7);
    return {};
}

}  // namespace

void ScriptedWebView::SetScript(Script script) {
    s_script = script;
}

void ScriptedWebView::Install() {
    WebView::SetFactory([] { return std::make_unique<ScriptedWebView>(); });
}

const std::vector<ScriptedWebView*>& ScriptedWebView::Live() {
    return s_live;
}

void ScriptedWebView::Reset() {
    // Live views stay as they are: each keeps the script it copied at its last Load.
    s_script = {};
    WebView::SetFactory(nullptr);
}

ScriptedWebView::ScriptedWebView() {
    s_live.push_back(this);
    Note("create");
}

ScriptedWebView::~ScriptedWebView() {
    Log::Info("WebView", "scripted view: destroy");
    s_live.erase(std::remove(s_live.begin(), s_live.end(), this), s_live.end());
}

void ScriptedWebView::Note(std::string line) {
    Log::Info("WebView", "scripted view: {}", line);
    m_calls.push_back(std::move(line));
}

void ScriptedWebView::SetFrame(const Frame& f) {
    m_frame = f;
    Note(fmt::format("frame {} {} {} {}", f.x, f.y, f.width, f.height));
}

void ScriptedWebView::SetLoadingSpinner(bool shown) {
    Note(fmt::format("spinner {}", shown ? 1 : 0));
}

void ScriptedWebView::Load(const std::string& url) {
    Note("load " + url);
    // Copied for each load, so a SetScript call in the middle of a load affects only the next one.
    m_script = s_script;
    m_url = url;
    m_pageReady = false;
    m_refusalLogged = false;
    m_pageScripts.clear();
    const std::string path = FilePathOf(url);
    std::error_code error;
    const bool web = StartsWith(url, "http://") || StartsWith(url, "https://");
    // Web URLs are not looked up and fail only when the script says so. A file URL must name an
    // existing regular file; any other scheme has an empty path and fails.
    m_loadFails = m_script.outcome == Outcome::Fails ||
                  (!web && (path.empty() || !std::filesystem::is_regular_file(path, error)));
    m_framesToStart = 1;
    // -1 means nothing is pending, which also cancels the finish of a page still loading.
    m_framesToFinish = -1;
}

void ScriptedWebView::Reload() {
    Note("reload");
    // Load receives a reference to m_url itself, so it must not clear m_url before it has used the
    // argument.
    if (!m_url.empty()) Load(m_url);
}

void ScriptedWebView::Update() {
    // The return after the start keeps one Update from counting towards both steps. With
    // finishAfterFrames at 2, the first Update reports the start and the third the finish; 0 is
    // raised to 1, so the finish comes on the second.
    if (m_framesToStart > 0 && --m_framesToStart == 0) {
        m_framesToStart = -1;
        const std::string url = m_url;
        if (m_loadFails) {
            Note("error " + url);
            // The handler is called through a copy, so it may replace the member while it runs.
            if (auto handler = onLoadError) handler(url, "the page could not be loaded");
            return;
        }
        // The page gets the user scripts known at its start; those added later wait for the next
        // load.
        m_pageScripts = m_userScripts;
        if (auto handler = onPageStarted) handler(url);
        if (m_script.outcome != Outcome::NeverFinishes)
            m_framesToFinish = std::max(1, m_script.finishAfterFrames);
        return;
    }
    if (m_framesToFinish > 0 && --m_framesToFinish == 0) {
        m_framesToFinish = -1;
        m_pageReady = true;
        ++m_pagesFinished;
        Note("finished " + m_url);
        if (auto handler = onPageFinished) handler(std::string(m_url));
    }
}

void ScriptedWebView::Show(bool fade, float transitionSeconds) {
    m_visible = true;
    Note(fmt::format("show fade={} {}", fade ? 1 : 0, transitionSeconds));
}

void ScriptedWebView::Hide(bool fade, float transitionSeconds) {
    m_visible = false;
    Note(fmt::format("hide fade={} {}", fade ? 1 : 0, transitionSeconds));
}

void ScriptedWebView::ShowToolbar(ToolbarPosition position, bool animated) {
    Note(fmt::format("toolbar {} animated={}", position == ToolbarPosition::Top ? "top" : "bottom",
                     animated ? 1 : 0));
}

void ScriptedWebView::HideToolbar(bool animated) {
    Note(fmt::format("toolbar hide animated={}", animated ? 1 : 0));
}

void ScriptedWebView::AddUserScript(const std::string& script) {
    Note(fmt::format("user script {} chars", script.size()));
    m_userScripts.push_back(script);
}

void ScriptedWebView::EvaluateJavaScript(const std::string& statement) {
    // Statements sent before the page has finished are noted but not queued, so m_evaluated holds
    // only those accepted by a ready page.
    if (!m_pageReady) {
        Note("eval dropped " + statement);
        return;
    }
    Note("eval " + statement);
    m_evaluated.push_back(statement);
}

void ScriptedWebView::Navigate(const std::string& url) {
    // Message URLs are handled before onShouldStartLoad is asked and never replace the current
    // page. Without that handler, other URLs simply load.
    if (auto message = ParseMessage(url, MESSAGE_SCHEME)) {
        if (auto handler = onMessage) handler(*message);
        return;
    }
    if (auto message = ParseMessage(url, MRAID_SCHEME)) {
        if (auto handler = onMraidMessage) handler(*message);
        return;
    }
    if (onShouldStartLoad && !onShouldStartLoad(url)) {
        Note("refused " + url);
        return;
    }
    Load(url);
}

bool ScriptedWebView::Request(const std::string& url) {
    // Message URLs are allowed but not delivered here; only Navigate passes them to the handlers.
    if (ParseMessage(url, MESSAGE_SCHEME) || ParseMessage(url, MRAID_SCHEME)) return true;
    namespace fs = std::filesystem;
    std::error_code error;
    const std::string page = FilePathOf(m_url);
    // A web page has no local folder, so its folder stays empty and its other requests are
    // refused.
    const fs::path folder = page.empty() ? fs::path() : fs::canonical(page, error).parent_path();
    // Relative to the page as a page's own references are; anything with a scheme is not a file.
    fs::path wanted;
    if (!error && !folder.empty() && url.find(':') == std::string::npos && !url.empty() &&
        url.front() != '/')
        wanted = fs::weakly_canonical(folder / url, error);
    // Compares whole path components, not characters. From the folder "/app/page", "../page2/x.js"
    // becomes "/app/page2/x.js" and differs at "page2", though the text begins alike. The file
    // must also lie below the folder, so something has to remain in rest.
    const auto [end, rest] =
        std::mismatch(folder.begin(), folder.end(), wanted.begin(), wanted.end());
    if (!error && !wanted.empty() && end == folder.end() && rest != wanted.end() &&
        fs::is_regular_file(wanted, error))
        return true;
    Note("refused request " + url);
    // The flag limits the warning to one per page and is cleared by Load; Note above still records
    // every refusal.
    if (!m_refusalLogged) {
        m_refusalLogged = true;
        Log::Warning("WebView",
                     "refused the page's requests outside its folder (first: request {}); no more "
                     "are logged for this page",
                     url);
    }
    return false;
}

void ScriptedWebView::SendMessage(const std::string& path,
                                  std::map<std::string, std::string> args) {
    Note("message " + path);
    // Skips URL parsing and runs the handler before returning; with no handler set, the message is
    // only noted.
    if (auto handler = onMessage) handler({path, std::move(args)});
}

void ScriptedWebView::SendMraid(const std::string& path, std::map<std::string, std::string> args) {
    Note("mraid " + path);
    if (auto handler = onMraidMessage) handler({path, std::move(args)});
}

}  // namespace Platform
