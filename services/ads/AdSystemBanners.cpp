/*
 * Turns provider events and the game's switches into load and destroy calls on the ads provider.
 * Most paths lead to LoadBanner, which decides from the flags alone: a switch change, a dismissed
 * banner and a finished wait all end there. The first request only starts a wait; when it ends,
 * LoadWaitRoutine clears the first-time flag and calls LoadBanner again, which may then ask the
 * provider. A failed load goes back to the wait. The provider's events are static, so handlers are
 * keyed to this object and removed when it is destroyed.
 */
#include "services/ads/AdSystemBanners.h"

#include "core/Analytics/AdSchema.h"
#include "core/Utils/CoroutineHelper.h"
#include "core/Ziroduzi/AnalyticsAccess.h"
#include "settings/GameSettings.h"

namespace ZBAds {

namespace {
using ZBCore::Events::SubscriberId;
}  // namespace

// Both the wait routine and the event handlers use this object, so neither may outlive it.
AdSystemBanners::~AdSystemBanners() {
    StopLoadWait();
    if (m_initialised) Unsubscribe();
}

void AdSystemBanners::Initialise(AdsProviderBase* provider,
                                 ZBCore::Services::IXPromoManager* xPromo) {
    // The base call below sets m_initialised, so the test has to come before it.
    if (m_initialised) return;
    AdSystemBase::Initialise(provider, xPromo);
    Subscribe();
}

void AdSystemBanners::Subscribe() {
    // The key joins this object with a tag. Unsubscribe builds the same keys again, so a tag
    // changed in one method must change in the other.
    const auto id = [this](std::uintptr_t tag) { return SubscriberId::Key(this, tag); };
    AdsProviderBase::OnBannerAdLoadedEvent.Subscribe(id(1), [this] { OnLoaded(); });
    AdsProviderBase::OnBannerAdLoadFailedEvent.Subscribe(
        id(2), [this](const std::string&) { OnLoadFailed(); });
    AdsProviderBase::OnBannerAdClickedEvent.Subscribe(id(3), [this] {
        SendVessilAdEvent(AdInteraction::CLICKED, false);
        if (auto* analytics = ZBCore::Ziroduzi::Analytics())
            analytics->SendEvent("ad_banner_clicked");
    });
    AdsProviderBase::OnBannerAdScreenPresentedEvent.Subscribe(
        id(4), [this] { SendVessilAdEvent(AdInteraction::SHOWN, false); });
    AdsProviderBase::OnBannerAdScreenDismissedEvent.Subscribe(id(5), [this] { OnDismissed(); });
}

void AdSystemBanners::Unsubscribe() {
    const auto id = [this](std::uintptr_t tag) { return SubscriberId::Key(this, tag); };
    AdsProviderBase::OnBannerAdLoadedEvent.Unsubscribe(id(1));
    AdsProviderBase::OnBannerAdLoadFailedEvent.Unsubscribe(id(2));
    AdsProviderBase::OnBannerAdClickedEvent.Unsubscribe(id(3));
    AdsProviderBase::OnBannerAdScreenPresentedEvent.Unsubscribe(id(4));
    AdsProviderBase::OnBannerAdScreenDismissedEvent.Unsubscribe(id(5));
}

void AdSystemBanners::SetAdsEnabled(bool enabled) {
    m_adsEnabled = enabled;
    if (enabled) return;
    if (m_adsProvider) m_adsProvider->DestroyBanner();
    // Left set, this flag would make a later LoadBanner return early as if a banner were still
    // there.
    m_bannerLoadingOrShowing = false;
    m_bannerLoaded = false;
}

std::optional<std::vector<std::string>> AdSystemBanners::GetWaterfallFromAdsPlacementProvider(
    const ZBGameSettings::AdPlacementProviderWaterfall& section) const {
    return section.banner;
}

std::shared_ptr<ZBAnalytics::Analytics::AdSchema> AdSystemBanners::GetNewAdSchema(bool isXPromo) {
    return std::make_shared<ZBAnalytics::Analytics::AdBannerSchema>(GetMediatorName(isXPromo));
}

void AdSystemBanners::EnableBannerAds(bool enabled) {
    if (enabled == m_bannerAdsEnabled) return;
    // Stored before the call because LoadBanner reads it to choose between loading and destroying.
    m_bannerAdsEnabled = enabled;
    LoadBanner();
}

void AdSystemBanners::LoadBanner() {
    if (!m_adsProvider) return;
    // Until the first wait has ended, neither loading nor destroying happens here, whatever the
    // switches say.
    if (m_firstTimeBannerInit) {
        StartLoadWait();
        return;
    }
    if (m_adsEnabled && m_bannerAdsEnabled) {
        // The flag covers a request in flight as well as a banner on screen, so repeated calls ask
        // the provider once.
        if (m_bannerLoadingOrShowing) return;
        m_adsProvider->LoadBanner();
        m_bannerLoadingOrShowing = true;
        return;
    }
    m_adsProvider->DestroyBanner();
    m_bannerLoadingOrShowing = false;
    m_bannerLoaded = false;
}

void AdSystemBanners::StartLoadWait() {
    if (m_loadWait.IsRunning()) return;
    m_loadWait = ZBCore::Utils::CoroutineHelper::Instance()->Run(LoadWaitRoutine());
}

void AdSystemBanners::StopLoadWait() {
    // The helper may already be gone at shutdown, so it is looked for before Instance is used; the
    // handle is emptied either way.
    if (m_loadWait.IsRunning() && ZBCore::Utils::CoroutineHelper::Exist())
        ZBCore::Utils::CoroutineHelper::Instance()->Stop(m_loadWait);
    m_loadWait = {};
}

// The wait grows 5, 10, 20 seconds over successive failures: the time is doubled after it has been
// waited, ready for the next failure. A loaded banner sets it back to 5.
Engine::Routine AdSystemBanners::LoadWaitRoutine() {
    Engine::WaitForSeconds wait{m_adReloadTime};
    co_await wait;
    // Checked from the next frame on, so only awaited when an ad is on screen now.
    if (AdSystemBase::IsAdShowing()) {
        Engine::WaitWhile adOnScreen{[] { return AdSystemBase::IsAdShowing(); }};
        co_await adOnScreen;
    }
    // Emptied before LoadBanner, because a failure reported inside that call would otherwise find
    // this routine running and stop it.
    m_loadWait = {};
    m_firstTimeBannerInit = false;
    m_adReloadTime *= 2.0f;
    LoadBanner();
}

void AdSystemBanners::OnLoaded() {
    m_bannerLoaded = true;
    m_adReloadTime = AD_RELOAD_WAIT_TIME;
    // Switched off while it was on its way: it must not stay.
    if (!m_bannerAdsEnabled) {
        if (m_adsProvider) m_adsProvider->DestroyBanner();
        m_bannerLoaded = false;
    }
}

void AdSystemBanners::OnLoadFailed() {
    // Cleared so that the LoadBanner at the end of the new wait does not return early.
    m_bannerLoadingOrShowing = false;
    StopLoadWait();
    StartLoadWait();
}

void AdSystemBanners::OnDismissed() {
    SendVessilAdEvent(AdInteraction::CLOSED, false);
    // Cleared first, or LoadBanner would take the dismissed banner for one still showing; the next
    // one is requested without a wait.
    m_bannerLoadingOrShowing = false;
    LoadBanner();
}

void AdSystemBanners::SetBannerSize(BannerSize size) {
    if (m_adsProvider) m_adsProvider->SetBannerSize(size);
}

void AdSystemBanners::SetBannerPosition(BannerPosition position) {
    if (m_adsProvider) m_adsProvider->SetBannerPosition(position);
}

}  // namespace ZBAds
