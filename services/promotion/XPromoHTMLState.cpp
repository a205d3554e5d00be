/*
 * Runs a playable HTML creative in a full-screen web view, from loading the cached page to the end
 * of the display. OnStart subscribes to the app's events and loads the page; a pump on a holder
 * object updates the view and counts the load wait. The first finished page brings up the host's
 * UI, and from then on the page's messages drive the stage. A click-through hides the view,
 * reloads the page and opens the store as the reload starts; the return event shows the view
 * again. OnExit, OnSkipped and OnFailed pass through End(), so the first of them alone reaches the
 * base class.
 */
#include "services/promotion/XPromoHTMLState.h"

#include "core/Events/CoreEvents.h"
#include "core/Ziroduzi/CoreAccess.h"
#include "platform/device/Log.h"
#include "platform/device/Paths.h"
#include "platform/device/Resources.h"
#include "platform/device/Screen.h"
#include "platform/device/UrlOpener.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "services/promotion/DurationTimer.h"
#include "services/promotion/TouchCounterRecorder.h"
#include "services/promotion/XPromoDisplayDriverEvents.h"
#include "services/promotion/XPromoMediaState.h"

#include <charconv>
#include <filesystem>
#include <functional>

#ifndef POLICE_XPROMO_HOST_TYPE
// A build may define its own value. OnPageFinished puts it unescaped between single quotes in a
// script, so it must hold no quote or backslash.
#define POLICE_XPROMO_HOST_TYPE "police-desktop"
#endif

namespace ZBXPromo::UI {

namespace {

using Events::XPromoDisplayDriverEvents;
using ZBCore::Events::CoreEvents;
using ZBCore::Events::SubscriberId;

constexpr const char* LOG = "XPromo";
constexpr const char* HOLDER_NAME = "XPromoHTMLWebView";
// Paired with `this`, a tag gives each lambda subscription a key that OnClosed can remove; OnStart
// and OnClosed must use the same tag for the same event.
constexpr std::uintptr_t PAUSE_TAG = 31;
constexpr std::uintptr_t RETURN_TAG = 32;
constexpr std::uintptr_t DEBUG_TAG = 33;

// Runs the stage's per-frame work on the view's holder.
class FramePump final : public Engine::Component {
public:
    std::function<void()> tick;
    void OnUpdate() override {
        // An empty tick makes the update do nothing, which is how the destructor detaches the
        // stage from a holder that is still alive.
        if (tick) tick();
    }
};

bool StartsWith(const std::string& text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    }
    return true;
}

// The cached page, only when it is a file inside the device's own folders (links resolved).
std::optional<std::filesystem::path> PageFile(const std::string& stageUrl, std::string& why) {
    const auto cached = XPromoMediaState::CachedPath(stageUrl);
    if (!cached) {
        why = "the page is not in the cache";
        return std::nullopt;
    }
    std::error_code error;
    // canonical() resolves links and fails for a missing file, so the folder test below compares
    // real locations, not spelled ones.
    const auto file = std::filesystem::canonical(*cached, error);
    if (error || !std::filesystem::is_regular_file(file, error)) {
        why = "no page file";
        return std::nullopt;
    }
    for (const auto& folder :
         {Platform::Paths::PersistentDataPath(), Platform::Paths::TemporaryCachePath()}) {
        std::error_code e;
        const auto root = std::filesystem::canonical(folder, e);
        // A folder that does not resolve is passed over, as the other one may still hold the file.
        if (e) continue;
        // Under the root /data/app, /data/app/x.html gives "x.html" and /data/other/x.html gives
        // "../other/x.html". The comparison goes by path element, so /data/app2 does not count as
        // inside /data/app. An empty result means that no relative path exists.
        const auto relative = file.lexically_relative(root);
        if (!relative.empty() && *relative.begin() != "..") return file;
    }
    why = "the page file is outside the device's folders";
    return std::nullopt;
}

// A whole number in [0, limit]; none for anything else.
std::optional<int> OnScreenNumber(const std::map<std::string, std::string>& args, const char* name,
                                  int limit) {
    const auto found = args.find(name);
    if (found == args.end()) return std::nullopt;
    const std::string& text = found->second;
    int value = 0;
    // from_chars takes no leading space or plus sign and reports overflow as an error, and the end
    // test refuses trailing text: "12" passes, while "", "12.5" and "12px" do not.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    if (value < 0 || value > limit) return std::nullopt;
    return value;
}

}  // namespace

const char* XPromoHTMLState::HostType() {
    return POLICE_XPROMO_HOST_TYPE;
}

XPromoHTMLState::XPromoHTMLState(std::string url, std::int32_t skipButtonTimer,
                                 std::int32_t closeButtonTimer, std::int32_t duration,
                                 bool isPortait, bool hasCTA, std::string clickUrl,
                                 std::string campaignID, std::string creativeID)
    : XPromoState(std::move(url), skipButtonTimer, closeButtonTimer, duration, isPortait, hasCTA,
                  std::move(clickUrl), std::move(campaignID), std::move(creativeID)) {
    // The page loads after the start, so the stage is not ready until OnPageFinished says so.
    m_isReady = false;
}

XPromoHTMLState::~XPromoHTMLState() {
    // Destroy() takes effect at the frame's end, so the holder can live a little longer than this
    // object; its pump must not call back into it.
    if (auto* holder = m_webViewGameObject.Get()) {
        if (auto* pump = holder->GetComponent<FramePump>()) pump->tick = nullptr;
    }
    // If End() ran before, the object references are null by now and nothing is destroyed twice.
    OnClosed();
    m_webView.reset();
}

void XPromoHTMLState::OnStart() {
    if (m_running) return;
    // Set before the base start and PreloadHTML, because End() lets a failure through only while
    // this is true; a missing page could not be reported otherwise.
    m_running = true;
    XPromoState::OnStart();
    CoreEvents::highPriorityOnApplicationPause.Subscribe(SubscriberId::Key(this, PAUSE_TAG),
                                                         [this](bool p) { OnPause(p); });
    XPromoDisplayDriverEvents::OnDestroyedUniWebViewURLEvent.Subscribe(
        SubscriberId::Key(this, RETURN_TAG), [this] { StartWebView(); });
    XPromoDisplayDriverEvents::OnDebugShowIDsClickedEvent.Subscribe(
        SubscriberId::Key(this, DEBUG_TAG), [this] { CreateDebugIds(); });
    PreloadHTML();
}

void XPromoHTMLState::PreloadHTML() {
    std::string why;
    const auto file = PageFile(url(), why);
    if (!file) {
        // This ends the stage within OnStart: End() undoes the subscriptions just made and the
        // reason goes on to the base class.
        OnFailed(why);
        return;
    }
    // Both scripts are checked before the holder and the view exist, so a failure here leaves no
    // objects behind.
    const auto bridge = Platform::Resources::LoadText(BRIDGE_RESOURCE);
    const auto mraid = Platform::Resources::LoadText(MRAID_RESOURCE);
    if (!bridge || !mraid) {
        OnFailed("the page scripts are not packaged");
        return;
    }
    // One holder carries the frame pump and the touch recorder, so destroying it in OnClosed stops
    // both.
    auto* holder = Engine::GameObject::Create(HOLDER_NAME);
    m_webViewGameObject = holder;
    auto* pump = holder->AddComponent<FramePump>();
    pump->tick = [this] { OnFrame(); };
    m_touchCounter = holder->AddComponent<TouchCounterRecorder>();

    m_webView = Platform::WebView::Create();
    m_webView->SetLoadingSpinner(true);
    m_webView->SetFrame({0, 0, Platform::Screen::width(), Platform::Screen::height()});
    // Document-start scripts: every page the view loads gets them, a reload included.
    m_webView->AddUserScript(*mraid);
    m_webView->AddUserScript(*bridge);
    m_hasLoaded = true;
    m_webView->onPageStarted = [this](const std::string&) {
        // OnUrlOpened sets the flag before its reload. It is cleared before the store opens, so
        // one click-through opens it at one page start and later starts pass by.
        if (!m_openStoreOnNextStart) return;
        m_openStoreOnNextStart = false;
        Platform::UrlOpener::Open(StoreLink());
    };
    m_webView->onPageFinished = [this](const std::string&) { OnPageFinished(); };
    m_webView->onLoadError = [this](const std::string&, const std::string& error) {
        OnFailed("the page did not load: " + error);
    };
    m_webView->onMessage = [this](const Platform::WebView::Message& m) { OnMessage(m); };
    m_webView->onMraidMessage = [this](const Platform::WebView::Message& m) { OnMraidMessage(m); };
    m_webView->onShouldStartLoad = [this](const std::string& u) { return AllowNavigation(u); };
    // Filled before Load(), since the navigation handler compares with it and may be asked about
    // this very load.
    m_pageUrl = "file://" + file->string();
    m_loadWait = 0.0f;
    m_webView->Load(m_pageUrl);
    m_webView->Show(true, 0.1f);
}

bool XPromoHTMLState::AllowNavigation(const std::string& target) const {
    // An exact match: another file address, or this one with a query added, is refused.
    if (target == m_pageUrl) return true;
    // After a click-through the page may go on to the store's web pages.
    return StartsWith(target, "https://") || StartsWith(target, "http://");
}

void XPromoHTMLState::OnFrame() {
    if (m_webView) m_webView->Update();
    // Tested after Update(), as a view callback may have finished the page or ended the stage by
    // then.
    if (!m_running || m_pageFinishedOnce || !m_webView) return;
    // Unscaled time keeps the limit real while the game's time scale is zero. Counting stops at
    // the first finished page; with frames of 0.5 seconds the twentieth reaches 10 and fails the
    // stage.
    m_loadWait += Engine::Time::unscaledDeltaTime();
    if (m_loadWait >= LOAD_TIMEOUT_SECONDS) OnFailed("the page did not finish loading in time");
}

void XPromoHTMLState::Eval(const std::string& statement) {
    if (m_webView) m_webView->EvaluateJavaScript(statement);
}

void XPromoHTMLState::OnPageFinished() {
    // The view lives until the destructor, so a page can still finish after the stage has ended.
    if (!m_running || !m_webView) return;
    const bool first = !m_pageFinishedOnce;
    m_pageFinishedOnce = true;
    m_isReady = true;
    // Sent for each finished document, since a reload starts a new script context that has none of
    // this.
    Eval(std::string("window.app = window.app || {}; window.app.type = '") + HostType() + "';");
    // State, placement and viewability are set before the events go out, so a listener in the page
    // reads their final values; the ready event comes last.
    Eval("window.mraidbridge.setState(mraid.STATES.DEFAULT);");
    Eval("window.mraidbridge.setPlacementType(mraid.INTERSTITIAL);");
    Eval("window.mraidbridge.setIsViewable(true);");
    Eval("window.mraidbridge.notifyStateChangeEvent();");
    Eval("window.mraidbridge.notifyViewableChangeEvent();");
    Eval("window.mraidbridge.fireReadyEvent();");
    if (first) {
        Platform::Log::Info(LOG, "the page of {} shows from frame {}", url(),
                            Engine::Time::frameCount());
        LoadHtml();
    } else {
        // A new document after a click-through: its timers and buttons start over, but the
        // stage's own parts were made once.
        InitHtmlUI();
    }
}

void XPromoHTMLState::LoadHtml() {
    CreateBlackBackground();
    if (m_webView)
        m_webView->SetFrame({0, 0, Platform::Screen::width(), Platform::Screen::height()});
    InitHtmlUI();
    if (!m_uiMade) {
        m_uiMade = true;
        // No counter is made for a duration of zero or less, so durationTimer() has to be tested
        // before use.
        if (duration() > 0) CreateDurationCounter();
        // Touches count from here on: OnMessage drops them while the recorder is not started.
        if (auto* recorder = m_touchCounter.Get()) recorder->StartHeatMap(true);
    }
}

void XPromoHTMLState::CreateBlackBackground() {
    if (m_background) return;
    using Engine::UI::RectTransform;
    // Stays null without a core access or a canvas; the background is then made without a parent.
    Engine::GameObject* parent = nullptr;
    if (auto* core = ZBCore::Ziroduzi::Core()) {
        if (auto* canvas = core->GetCanvas().Get()) parent = &canvas->gameObject();
    }
    auto* background = Engine::GameObject::CreateWithTransform<RectTransform>("Background", parent);
    m_background = background;
    if (auto* rect = background->transformAs<RectTransform>()) {
        rect->Stretch();
        // The edges go 1000 units past the parent above and below: on a parent 1920 units high,
        // the black area is 3920 high.
        rect->SetOffsetMax({0.0f, 1000.0f});
        rect->SetOffsetMin({0.0f, -1000.0f});
    }
    background->AddComponent<Engine::UI::Image>()->SetColor({0.0f, 0.0f, 0.0f, 1.0f});
}

void XPromoHTMLState::InitHtmlUI() {
    // Zero or less leaves these calls out. Initial and remaining time are set to the same value
    // before the timer starts, so it begins full: 5 sends setTimeInitial(5),
    // setCloseTimeRemaining(5), then startCloseTimer().
    if (const int close = closeButtonTimer(); close > 0) {
        const std::string s = std::to_string(close);
        Eval("setTimeInitial(" + s + ");");
        Eval("setCloseTimeRemaining(" + s + ");");
        Eval("startCloseTimer();");
        Eval("initCloseTimer();");
    }
    if (const int skip = skipButtonTimer(); skip > 0) {
        const std::string s = std::to_string(skip);
        Eval("setSkipTimeInitial(" + s + ");");
        Eval("setSkipTimeRemaining(" + s + ");");
        Eval("startSkipTimer();");
        Eval("initSkipTimer();");
    }
    // The page looks these function names up at run time, so they must be spelled as its scripts
    // have them; a mismatch shows as a script error there, not in the build.
    if (!hasCTA()) Eval("initCTAButoon();");
    if (m_showDebugIDs) CreateDebugIds();
    Eval("initHeatMap();");
    Eval("initInfoButton();");
}

void XPromoHTMLState::CreateDebugIds() {
    // The ids are ours, not the page's; quotes in them would end the string early.
    auto quoted = [](const std::string& text) {
        std::string out;
        for (char c : text) {
            if (c == '\'' || c == '\\') out.push_back('\\');
            // Line breaks are dropped, as a quoted script string cannot span lines; a quote is
            // kept behind a backslash, so a'b goes out as a\'b.
            if (c == '\n' || c == '\r') continue;
            out.push_back(c);
        }
        return out;
    };
    Eval("setCampaignID('CampaignID: " + quoted(campaignID()) + "');");
    Eval("setCreativeID('CreativeID: " + quoted(creativeID()) + "');");
    Eval("initDebugIDs();");
}

void XPromoHTMLState::OnMessage(const Platform::WebView::Message& message) {
    // The hidden view can still deliver messages after End(); they are ignored.
    if (!m_running) return;
    const std::string& path = message.path;
    if (path == "close_ad") {
        OnExit();
    } else if (path == "skip_ad") {
        OnSkipped();
    } else if (path == "info_clicked") {
        GoToPrivateURL();
    } else if (path == "mouse_down") {
        // Both limits are inclusive: on a screen 1080 wide, 1080 passes and 1081 drops the whole
        // touch.
        const auto x = OnScreenNumber(message.args, "key", Platform::Screen::width());
        const auto y = OnScreenNumber(message.args, "anotherKey", Platform::Screen::height());
        auto* recorder = m_touchCounter.Get();
        if (!x || !y) {
            Platform::Log::Info(LOG, "a page touch that is not two on-screen numbers was ignored");
        } else if (recorder && recorder->started()) {
            recorder->UpdateCounter(static_cast<float>(*x), static_cast<float>(*y));
        }
    } else if (path == "cta_clicked") {
        OnUrlOpened(clickUrl(), false);
    } else {
        Platform::Log::Info(LOG, "a page message with an unknown path was ignored");
    }
}

void XPromoHTMLState::OnMraidMessage(const Platform::WebView::Message& message) {
    // The address an MRAID open names is the page's: the campaign's own is opened instead.
    if (m_running && message.path == "open") OnUrlOpened(clickUrl(), false);
}

void XPromoHTMLState::OnUrlOpened(const std::string& target, bool isInfo) {
    // Saved before anything else, so the base class finds the touches up to this click;
    // StartWebView resets the heat map on return.
    if (auto* recorder = m_touchCounter.Get()) m_appAdData = recorder->GetBase64();
    // An information link leaves the page as it is; the hide, the reload and the store opening
    // belong to the call to action.
    if (!isInfo && m_webView) {
        StopWebView();
        // Must come before Reload(), whose page start consumes the flag.
        m_openStoreOnNextStart = true;
        m_webView->Reload();
    }
    XPromoState::OnUrlOpened(target, isInfo);
}

void XPromoHTMLState::StopWebView() {
    if (m_webView) m_webView->Hide(true, 0.4f);
    // The page's two timers and the host's counter are separate clocks, so each is stopped; one
    // left running would count down while the player is away.
    Eval("stopTimer();");
    Eval("stopSkipTimer();");
    if (auto* timer = durationTimer()) timer->EnableTimer(false);
}

void XPromoHTMLState::StartWebView() {
    // Reached both from a closed click-through view and from the app's resume, either of which can
    // come when no view exists.
    if (!m_running || !m_webView) return;
    m_webView->Show(false, 0.4f);
    Eval("startSkipTimer();");
    Eval("startCloseTimer();");
    // Touches from before the interruption go; a click-through has already saved them in
    // m_appAdData.
    if (auto* recorder = m_touchCounter.Get()) recorder->ResetHeatMap();
    if (auto* timer = durationTimer()) timer->EnableTimer(true);
    // The screen may have changed its size while the view was away.
    m_webView->SetFrame({0, 0, Platform::Screen::width(), Platform::Screen::height()});
    // The optional chaining makes this do nothing in a page without that element.
    Eval("document.getElementById('vid')?.play();");
}

void XPromoHTMLState::OnPause(bool paused) {
    if (!m_running) return;
    // A pause stops the clocks but does not hide the view, unlike StopWebView; the resume restarts
    // them through StartWebView.
    if (paused) {
        Eval("stopTimer();");
        Eval("stopSkipTimer();");
        if (auto* timer = durationTimer()) timer->EnableTimer(false);
    } else {
        StartWebView();
    }
}

void XPromoHTMLState::OnClosed() {
    CoreEvents::highPriorityOnApplicationPause.Unsubscribe(SubscriberId::Key(this, PAUSE_TAG));
    XPromoDisplayDriverEvents::OnDestroyedUniWebViewURLEvent.Unsubscribe(
        SubscriberId::Key(this, RETURN_TAG));
    XPromoDisplayDriverEvents::OnDebugShowIDsClickedEvent.Unsubscribe(
        SubscriberId::Key(this, DEBUG_TAG));
    // The view's handler may be the caller: it is hidden now and goes with the stage.
    if (m_webView) m_webView->Hide(false, 0.0f);
    // Destroyed at the frame's end: its pump may be the caller.
    if (auto* holder = m_webViewGameObject.Get()) Engine::GameObject::Destroy(holder);
    m_webViewGameObject = nullptr;
    m_touchCounter = nullptr;
    if (auto* background = m_background.Get()) Engine::GameObject::Destroy(background);
    m_background = nullptr;
}

bool XPromoHTMLState::End() {
    if (!m_running) return false;
    // Cleared before OnClosed, so an ending raised during the teardown gets false. When a close
    // message and a load error both come, the first one decides how the display ended.
    m_running = false;
    OnClosed();
    return true;
}

void XPromoHTMLState::OnExit() {
    // The stage's own parts go first and nothing follows the base call, which may pass control out
    // of the stage.
    if (End()) XPromoState::OnExit();
}

void XPromoHTMLState::OnSkipped() {
    if (End()) XPromoState::OnSkipped();
}

void XPromoHTMLState::OnFailed(const std::string& why) {
    if (End()) XPromoState::OnFailed(why);
}

}  // namespace ZBXPromo::UI
