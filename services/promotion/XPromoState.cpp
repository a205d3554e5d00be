/*
 * Holds what promotion stages have in common: the start, the three endings, the duration countdown
 * and the web view opened by a click. A stage gets its delegate, starts, and later ends by exit,
 * skip or failure; each ending tells the delegate first and tears down afterwards, because the
 * teardown forgets the delegate and clears the heat map. The duration event ends the stage as
 * skipped, and a pause subscription closes the click-through view when the player returns.
 */
#include "services/promotion/XPromoState.h"

#include "core/Events/CoreEvents.h"
#include "core/Ziroduzi/GameSettingsAccess.h"
#include "platform/device/Log.h"
#include "platform/device/Screen.h"
#include "platform/device/UrlOpener.h"
#include "platform/engine/GameObject.h"
#include "services/promotion/DurationTimer.h"
#include "services/promotion/XPromoDisplayDriverEvents.h"
#include "settings/GameSettings.h"
#include "settings/SettingsSections.h"

#include <algorithm>
#include <cctype>

#ifndef POLICE_XPROMO_STORE_URL
#define POLICE_XPROMO_STORE_URL "https://play.google.com/store/apps/details?id=com.example.police"
#endif

namespace ZBXPromo::UI {

namespace {

using Events::XPromoDisplayDriverEvents;
using ZBCore::Events::CoreEvents;
using ZBCore::Events::SubscriberId;

constexpr const char* LOG = "XPromo";
constexpr const char* WEB_VIEW_OBJECT_NAME = "XPromoWebView";
constexpr float WEB_VIEW_TRANSITION_SECONDS = 0.4f;
// Tags of the stage's keyed subscriptions.
constexpr std::uintptr_t DURATION_TAG = 1;

// Truncates towards zero: 5999 gives 5, while 999 and -1 both give 0, which the "greater than 0"
// checks read as no timer.
int ToSeconds(std::int32_t milliseconds) {
    return milliseconds / 1000;
}

// True for an empty string as well. The unsigned char parameter matters, because std::isspace is
// undefined for the negative values a plain char can hold.
bool IsBlank(const std::string& text) {
    return std::all_of(text.begin(), text.end(),
                       [](unsigned char c) { return std::isspace(c) != 0; });
}

bool IsWebAddress(const std::string& url) {
    auto startsWith = [&url](std::string_view prefix) {
        if (url.size() <= prefix.size()) return false;
        for (std::size_t i = 0; i < prefix.size(); ++i) {
            if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i]) return false;
        }
        return true;
    };
    return startsWith("http://") || startsWith("https://");
}

}  // namespace

std::string XPromoState::StoreLink() {
    return POLICE_XPROMO_STORE_URL;
}

XPromoState::XPromoState(std::string url, std::int32_t skipButtonTimer,
                         std::int32_t closeButtonTimer, std::int32_t duration, bool isPortait,
                         bool hasCTA, std::string clickUrl, std::string campaignID,
                         std::string creativeID)
    : m_isPortrait(isPortait),
      m_hasCTA(hasCTA),
      m_closeButtonTimer(ToSeconds(closeButtonTimer)),
      m_duration(ToSeconds(duration)),
      m_skipButtonTimer(ToSeconds(skipButtonTimer)),
      m_click_url(std::move(clickUrl)),
      m_url(std::move(url)),
      m_campaignID(std::move(campaignID)),
      m_creativeID(std::move(creativeID)) {}

// Releases what a stage dropped without an ending still holds. It neither tells the delegate nor
// sends the web view's destroyed event.
XPromoState::~XPromoState() {
    if (m_pauseSubscribed)
        CoreEvents::highPriorityOnApplicationPause.Unsubscribe(this,
                                                               &XPromoState::OnApplicationPause);
    XPromoDisplayDriverEvents::OnDurationTimerEndedEvent.Unsubscribe(
        SubscriberId::Key(this, DURATION_TAG));
    if (auto* counter = m_durationCounter.Get()) Engine::GameObject::Destroy(counter);
    m_webView.reset();
    if (auto* holder = m_webViewGameObject.Get()) Engine::GameObject::Destroy(holder);
}

// The delegate goes in before OnStart because a stage can end inside it: a placeholder without a
// duration skips at once and would otherwise have nobody to tell.
void XPromoState::Initialise(IDelegate* del) {
    m_delegate = del;
    OnStart();
}

void XPromoState::OnStart() {
    m_appAdData.clear();
    if (!m_pauseSubscribed) {
        CoreEvents::highPriorityOnApplicationPause.Subscribe(this,
                                                             &XPromoState::OnApplicationPause);
        m_pauseSubscribed = true;
    }
}

// The delegate gets a reference to m_appAdData, which TearDown clears right after, so it has to
// copy what it wants to keep. A later second ending finds the delegate null and reports nothing.
void XPromoState::OnExit() {
    if (m_pauseSubscribed) {
        CoreEvents::highPriorityOnApplicationPause.Unsubscribe(this,
                                                               &XPromoState::OnApplicationPause);
        m_pauseSubscribed = false;
    }
    if (m_delegate) m_delegate->OnStageExit(m_appAdData);
    TearDown();
}

void XPromoState::OnSkipped() {
    if (m_pauseSubscribed) {
        CoreEvents::highPriorityOnApplicationPause.Unsubscribe(this,
                                                               &XPromoState::OnApplicationPause);
        m_pauseSubscribed = false;
    }
    if (m_delegate) m_delegate->OnStageSkipped(m_appAdData);
    TearDown();
}

void XPromoState::OnFailed(const std::string& why) {
    Platform::Log::Warning(LOG, "creative {}: stage {} cannot be shown: {}", m_creativeID, m_url,
                           why);
    if (m_pauseSubscribed) {
        CoreEvents::highPriorityOnApplicationPause.Unsubscribe(this,
                                                               &XPromoState::OnApplicationPause);
        m_pauseSubscribed = false;
    }
    if (m_delegate) m_delegate->OnStageFailed(m_appAdData);
    TearDown();
}

// Unlike DestroyWebView, this removes the view without sending the destroyed event. Each block is
// passed over when its objects do not exist.
void XPromoState::TearDown() {
    if (m_durationCounter || m_durationTimer) {
        XPromoDisplayDriverEvents::OnDurationTimerEndedEvent.Unsubscribe(
            SubscriberId::Key(this, DURATION_TAG));
        if (auto* counter = m_durationCounter.Get()) Engine::GameObject::Destroy(counter);
        m_durationCounter = nullptr;
        m_durationTimer = nullptr;
    }
    if (m_webView || m_webViewGameObject) {
        m_webView.reset();
        if (auto* holder = m_webViewGameObject.Get()) Engine::GameObject::Destroy(holder);
        m_webViewGameObject = nullptr;
        m_onURLOpened = false;
    }
    m_delegate = nullptr;
    m_appAdData.clear();
}

// The countdown has an object of its own, outside any stage's root, so TearDown must destroy it.
// The subscription is made before the timer starts, and its handler calls the virtual OnSkipped so
// that a derived stage can take down its own part first.
void XPromoState::CreateDurationCounter() {
    auto* holder = Engine::GameObject::Create(DurationTimer::OBJECT_NAME);
    m_durationCounter = holder;
    auto* timer = holder->AddComponent<DurationTimer>();
    m_durationTimer = timer;
    XPromoDisplayDriverEvents::OnDurationTimerEndedEvent.Subscribe(
        SubscriberId::Key(this, DURATION_TAG), [this] { OnSkipped(); });
    timer->SetTotalTime(m_duration);
    timer->StartTimer();
}

void XPromoState::OnUrlOpened(const std::string& url, bool isInfo) {
    // Sent before the address is checked, so the delegate hears of a click even when its address
    // is then refused. The privacy link is not reported.
    if (m_delegate && !isInfo) m_delegate->OnUrlOpened(m_appAdData);
    if (isInfo) {
        if (!url.empty() && !IsBlank(url)) Platform::UrlOpener::Open(url);
        return;
    }
    // The click address comes from the backend: only a web page is loaded in the view.
    if (!IsWebAddress(url)) {
        Platform::Log::Warning(LOG, "a click-through address that is not http(s) was not loaded");
        return;
    }
    CreateUniWebView();
    m_webView->Load(url);
    m_webView->Show(false, WEB_VIEW_TRANSITION_SECONDS);
    m_onURLOpened = true;
    // The store page opens once per click-through, not at every page the view loads.
    m_webView->onPageStarted = [this](const std::string&) {
        if (m_storeLinkOpened) return;
        m_storeLinkOpened = true;
        Platform::UrlOpener::Open(StoreLink());
    };
}

// A missing settings document, section or address makes the click do nothing. Passing true sends
// the address to the platform's opener instead of the web view.
void XPromoState::GoToPrivateURL() {
    auto* access = ZBCore::Ziroduzi::GameSettings();
    const auto document = access ? access->GetGameSettings() : nullptr;
    if (!document || !document->xPromoSettings) return;
    const std::string& privacyURL = document->xPromoSettings->privacyURL;
    if (!privacyURL.empty()) OnUrlOpened(privacyURL, true);
}

// A further click replaces the view: the old one is destroyed, with its event sent, and the store
// flag is cleared so that the new view can open the store page once.
void XPromoState::CreateUniWebView() {
    if (m_webView) DestroyWebView();
    m_webViewGameObject = Engine::GameObject::Create(WEB_VIEW_OBJECT_NAME);
    m_webView = Platform::WebView::Create();
    m_storeLinkOpened = false;
    m_webView->SetLoadingSpinner(true);
    m_webView->SetFrame({0, 0, Platform::Screen::width(), Platform::Screen::height()});
    m_webView->onPageFinished = [this](const std::string&) {
        if (m_webView) m_webView->ShowToolbar(Platform::WebView::ToolbarPosition::Bottom, false);
    };
    m_webView->onShouldClose = [this] {
        DestroyWebView();
        return true;
    };
}

// The event goes out last, when webView() is already null and urlOpened() is false, so its
// handlers see the finished state.
void XPromoState::DestroyWebView() {
    m_webView.reset();
    if (auto* holder = m_webViewGameObject.Get()) Engine::GameObject::Destroy(holder);
    m_webViewGameObject = nullptr;
    m_onURLOpened = false;
    XPromoDisplayDriverEvents::SendOnDestroyedUniWebViewURLEvent();
}

void XPromoState::OnApplicationPause(bool paused) {
    // Back from the store page the click-through opened.
    if (!paused && m_onURLOpened) DestroyWebView();
}

}  // namespace ZBXPromo::UI
