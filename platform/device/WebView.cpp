#include "platform/device/WebView.h"

#include "platform/device/Log.h"

#include <fmt/format.h>
#include <algorithm>
#include <mutex>

namespace Platform {

namespace {

std::mutex s_mutex;
std::vector<std::string> s_calls;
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

std::unique_ptr<WebView> WebView::Create() {
    Factory factory;
    {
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

bool RecordedWebView::FireShouldClose() {
    auto handler = onShouldClose;
    return handler ? handler() : true;
}

std::vector<std::string> RecordedWebView::Calls() {
    std::lock_guard lock(s_mutex);
    return s_calls;
}

std::vector<RecordedWebView*> RecordedWebView::Live() {
    std::lock_guard lock(s_mutex);
    return s_live;
}

void RecordedWebView::Reset() {
    std::lock_guard lock(s_mutex);
    s_calls.clear();
    s_factory = nullptr;
}

}  // namespace Platform
