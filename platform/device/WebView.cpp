/*
 * Parses messages out of page URLs, makes views through a replaceable factory, and implements the
 * view that records calls instead of drawing a page. Every recording view writes to one
 * process-wide log and lists itself as live from its constructor to its destructor; one mutex
 * guards the log, the list and the factory. The Fire methods run the owner's handlers directly and
 * add no line of their own to the log.
 */
#include "platform/device/WebView.h"

#include "platform/device/Log.h"

#include <fmt/format.h>
#include <algorithm>
#include <cctype>
#include <mutex>
#include <string_view>

namespace Platform {

namespace {

// Not recursive, so factories and page handlers are run only after it has been released.
std::mutex s_mutex;
std::vector<std::string> s_calls;
// Not owned: the destructor of each view takes its pointer out again.
std::vector<RecordedWebView*> s_live;
WebView::Factory s_factory;

void Note(std::string line) {
    std::lock_guard lock(s_mutex);
    s_calls.push_back(std::move(line));
}

bool IsLoadable(const std::string& url) {
    return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0 ||
           url.rfind("file://", 0) == 0 || (!url.empty() && url.front() == '/');
}

}  // namespace

std::optional<WebView::Message> WebView::ParseMessage(const std::string& url,
                                                      const std::string& scheme) {
    const std::string prefix = scheme + "://";
    if (url.size() < prefix.size()) return std::nullopt;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i]) return std::nullopt;
    }
    auto decode = [](std::string_view in) -> std::optional<std::string> {
        std::string out;
        for (std::size_t i = 0; i < in.size(); ++i) {
            if (in[i] == '+') {
                out.push_back(' ');
            } else if (in[i] == '%') {
                auto hex = [](char c) -> int {
                    if (c >= '0' && c <= '9') return c - '0';
                    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
                    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
                    return -1;
                };
                // Both digits must lie inside this piece: "%4" at the end has i + 2 equal to the
                // size and fails.
                if (i + 2 >= in.size()) return std::nullopt;
                const int hi = hex(in[i + 1]);
                const int lo = hex(in[i + 2]);
                if (hi < 0 || lo < 0) return std::nullopt;
                // "%2F" gives 2 * 16 + 15 = 47, which is '/'.
                out.push_back(static_cast<char>(hi * 16 + lo));
                i += 2;
            } else {
                out.push_back(in[i]);
            }
        }
        return out;
    };
    std::string_view rest(url);
    rest.remove_prefix(prefix.size());
    const auto query = rest.find('?');
    std::string_view pathPart = rest.substr(0, query);
    // Done before decoding, so a trailing "%2F" stays in the path as a real slash.
    while (!pathPart.empty() && pathPart.back() == '/')
        pathPart.remove_suffix(1);
    Message message;
    auto path = decode(pathPart);
    if (!path) return std::nullopt;
    message.path = std::move(*path);
    if (query == std::string_view::npos) return message;
    std::string_view args = rest.substr(query + 1);
    while (!args.empty()) {
        const auto amp = args.find('&');
        const std::string_view pair = args.substr(0, amp);
        args = amp == std::string_view::npos ? std::string_view() : args.substr(amp + 1);
        if (pair.empty()) continue;
        const auto eq = pair.find('=');
        // The pair is split before it is decoded, which lets a value carry "%26" or "%3D" without
        // being cut there. Without '=', the whole pair is the name.
        auto name = decode(pair.substr(0, eq));
        auto value = eq == std::string_view::npos ? std::optional<std::string>("")
                                                  : decode(pair.substr(eq + 1));
        // One malformed escape drops the whole message, not just its argument. When a name
        // repeats, the last value wins.
        if (!name || !value) return std::nullopt;
        message.args[*name] = std::move(*value);
    }
    return message;
}

std::unique_ptr<WebView> WebView::Create() {
    Factory factory;
    {
        // Copied under the lock and called outside it: a factory that makes a RecordedWebView
        // takes the same mutex in that constructor and would otherwise deadlock.
        std::lock_guard lock(s_mutex);
        factory = s_factory;
    }
    if (factory) return factory();
    return std::make_unique<RecordedWebView>();
}

void WebView::SetFactory(Factory factory) {
    std::lock_guard lock(s_mutex);
    s_factory = std::move(factory);
}

RecordedWebView::RecordedWebView() {
    std::lock_guard lock(s_mutex);
    s_calls.emplace_back("create");
    s_live.push_back(this);
}

RecordedWebView::~RecordedWebView() {
    std::lock_guard lock(s_mutex);
    s_calls.emplace_back("destroy");
    s_live.erase(std::remove(s_live.begin(), s_live.end(), this), s_live.end());
}

void RecordedWebView::SetFrame(const Frame& f) {
    Note(fmt::format("frame {} {} {} {}", f.x, f.y, f.width, f.height));
}

void RecordedWebView::SetLoadingSpinner(bool shown) {
    Note(fmt::format("spinner {}", shown ? 1 : 0));
}

void RecordedWebView::Load(const std::string& url) {
    // A refused address leaves the earlier url() as it was.
    if (!IsLoadable(url)) {
        Log::Warning("WebView", "refused to load a page that is neither a file nor http(s)");
        Note("refused");
        return;
    }
    m_url = url;
    Note("load " + url);
}

void RecordedWebView::Show(bool fade, float transitionSeconds) {
    m_visible = true;
    Note(fmt::format("show fade={} {}", fade ? 1 : 0, transitionSeconds));
}

void RecordedWebView::Hide(bool fade, float transitionSeconds) {
    m_visible = false;
    Note(fmt::format("hide fade={} {}", fade ? 1 : 0, transitionSeconds));
}

void RecordedWebView::ShowToolbar(ToolbarPosition position, bool animated) {
    Note(fmt::format("toolbar {} animated={}", position == ToolbarPosition::Top ? "top" : "bottom",
                     animated ? 1 : 0));
}

void RecordedWebView::HideToolbar(bool animated) {
    Note(fmt::format("toolbar hidden animated={}", animated ? 1 : 0));
}

void RecordedWebView::FirePageStarted(const std::string& url) {
    // A copy runs: the handler may destroy this view.
    if (auto handler = onPageStarted) handler(url);
}

void RecordedWebView::FirePageFinished(const std::string& url) {
    if (auto handler = onPageFinished) handler(url);
}

// With no handler the answer is true. The view does not hide or destroy itself; acting on the
// answer is left to the caller.
bool RecordedWebView::FireShouldClose() {
    auto handler = onShouldClose;
    return handler ? handler() : true;
}

std::vector<std::string> RecordedWebView::Calls() {
    std::lock_guard lock(s_mutex);
    return s_calls;
}

// The list is a copy, but its pointers are good only while the views themselves live.
std::vector<RecordedWebView*> RecordedWebView::Live() {
    std::lock_guard lock(s_mutex);
    return s_live;
}

// The live list is kept, because views that still exist remain in it until they are destroyed.
void RecordedWebView::Reset() {
    std::lock_guard lock(s_mutex);
    s_calls.clear();
    s_factory = nullptr;
}

}  // namespace Platform
