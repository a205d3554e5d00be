/*
 * Drives one rewarded-video request at a time from ShowRewardAd to its result. ShowRewardAd
 * records the location and the caller's action, may raise the blocker, and offers the request to
 * three sources in turn; after that, provider and promotion events arriving through Subscribe move
 * it on. The reward, skip and failure handlers all finish through CallRewardCallback, which
 * empties m_adCallback, then OnAdFinished. m_currentAdLocation and m_adCallback are the request's
 * state and can be replaced by a listener or caller that asks for another ad, so the order of
 * steps in the handlers matters.
 */
#include "services/ads/AdSystemRewardVideos.h"

#include "core/Analytics/AdSchema.h"
#include "core/Events/AdEvents.h"
#include "core/Events/XPromoEvents.h"
#include "core/Services/IPromotion.h"
#include "core/Ziroduzi/AnalyticsAccess.h"
#include "core/Ziroduzi/GameSettingsAccess.h"
#include "platform/device/Log.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/TemplateRef.h"
#include "services/analytics/FirebaseAdsTracker.h"
#include "settings/GameSettings.h"

#include <exception>

namespace ZBAds {

namespace {
using ZBCore::Events::SubscriberId;
using ZBXPromo::Events::XPromoEvents;

// The switch has no default, so a compiler with switch warnings on can point at an enumerator left
// out here.
const char* ResultName(ZBCore::Services::IAdsManager::VideoResult result) {
    using R = ZBCore::Services::IAdsManager::VideoResult;
    switch (result) {
        case R::Failed:
            return "Failed";
        case R::FailedNoInternet:
            return "FailedNoInternet";
        case R::Skipped:
            return "Skipped";
        case R::Finished:
            return "Finished";
    }
    return "?";
}
}  // namespace

// Provider and promotion may still hold shown actions that copied m_self; nulling its target turns
// them into no-ops. The blocker was given this system in Init, so it is detached before the system
// goes. Event subscriptions are removed only if Initialise got as far as making them.
AdSystemRewardVideos::~AdSystemRewardVideos() {
    *m_self = nullptr;
    if (RewardAdBlocker* blocker = m_rewardAdBlocker.Get()) blocker->Detach();
    if (m_initialised) Unsubscribe();
}

void AdSystemRewardVideos::Initialise(AdsProviderBase* provider,
                                      ZBCore::Services::IXPromoManager* xPromo,
                                      DelegateSource del) {
    if (m_initialised) return;
    m_delegate = std::move(del);
    AdSystemBase::Initialise(provider, xPromo);
    // Subscribes even when the provider is null, since promotions can still serve requests.
    Subscribe();
}

void AdSystemRewardVideos::Subscribe() {
    // Each subscription is keyed by this object and a tag, and Unsubscribe must repeat the same
    // event and tag. The handlers do not check which provider raised an event.
    const auto id = [this](std::uintptr_t tag) { return SubscriberId::Key(this, tag); };
    AdsProviderBase::OnRewardedVideoAdLoadedEvent.Subscribe(id(1), [this] { OnLoaded(); });
    AdsProviderBase::OnRewardedVideoAdStartedEvent.Subscribe(id(2), [this] { OnStarted(false); });
    AdsProviderBase::OnRewardedVideoAdShowFailedEvent.Subscribe(
        id(3),
        [this](std::int32_t code, const std::string& error) { OnShowFailed(false, code, error); });
    AdsProviderBase::OnRewardedVideoAdClickedEvent.Subscribe(
        id(4), [this](const AdPlacement&) { SendVessilAdEvent(AdInteraction::CLICKED, false); });
    AdsProviderBase::OnRewardedVideoAdRewardedEvent.Subscribe(
        id(5), [this](const AdPlacement&) { OnRewarded(false); });
    AdsProviderBase::OnRewardedVideoAdSkippedEvent.Subscribe(id(6), [this] { OnSkipped(false); });
    XPromoEvents::OnRewardAdStartedEvent.Subscribe(id(7), [this] { OnStarted(true); });
    XPromoEvents::OnRewardAdShowFailedEvent.Subscribe(
        id(8),
        [this](std::int32_t code, const std::string& error) { OnShowFailed(true, code, error); });
    XPromoEvents::OnRewardAdRewardedEvent.Subscribe(id(9), [this] { OnRewarded(true); });
    XPromoEvents::OnRewardAdSkippedEvent.Subscribe(id(10), [this] { OnSkipped(true); });
    XPromoEvents::OnRewardAdClickedEvent.Subscribe(
        id(11), [this] { SendVessilAdEvent(AdInteraction::CLICKED, true); });
}

void AdSystemRewardVideos::Unsubscribe() {
    // A pair that differs from Subscribe would leave a lambda holding a dead pointer to this
    // system.
    const auto id = [this](std::uintptr_t tag) { return SubscriberId::Key(this, tag); };
    AdsProviderBase::OnRewardedVideoAdLoadedEvent.Unsubscribe(id(1));
    AdsProviderBase::OnRewardedVideoAdStartedEvent.Unsubscribe(id(2));
    AdsProviderBase::OnRewardedVideoAdShowFailedEvent.Unsubscribe(id(3));
    AdsProviderBase::OnRewardedVideoAdClickedEvent.Unsubscribe(id(4));
    AdsProviderBase::OnRewardedVideoAdRewardedEvent.Unsubscribe(id(5));
    AdsProviderBase::OnRewardedVideoAdSkippedEvent.Unsubscribe(id(6));
    XPromoEvents::OnRewardAdStartedEvent.Unsubscribe(id(7));
    XPromoEvents::OnRewardAdShowFailedEvent.Unsubscribe(id(8));
    XPromoEvents::OnRewardAdRewardedEvent.Unsubscribe(id(9));
    XPromoEvents::OnRewardAdSkippedEvent.Unsubscribe(id(10));
    XPromoEvents::OnRewardAdClickedEvent.Unsubscribe(id(11));
}

std::optional<std::vector<std::string>> AdSystemRewardVideos::GetWaterfallFromAdsPlacementProvider(
    const ZBGameSettings::AdPlacementProviderWaterfall& section) const {
    return section.reward;
}

std::shared_ptr<ZBAnalytics::Analytics::AdSchema> AdSystemRewardVideos::GetNewAdSchema(
    bool isXPromo) {
    return std::make_shared<ZBAnalytics::Analytics::AdRewardSchema>(GetMediatorName(isXPromo),
                                                                    m_currentAdLocation);
}

// A promotion's id is that of the reward ad now displaying, or an empty string when there is none;
// a mediated ad's is the provider's pending one. Without the matching source the schema is left as
// it came.
void AdSystemRewardVideos::SetAdUniqueIDToSchema(bool isXPromo,
                                                 ZBAnalytics::Analytics::AdSchema& schema) {
    if (isXPromo) {
        if (m_xPromoManager) schema.SetAdUniqueID(m_xPromoManager->GetDisplayingRewardAdId().value_or(""));
    } else if (m_adsProvider) {
        schema.SetAdUniqueID(m_adsProvider->GetPendingRewardedAdUniqueID());
    }
}

// A yes that rests on the promotion alone is no promise: ShowRewardAd still asks whether it wins
// the bid or may fill in.
bool AdSystemRewardVideos::CanShowRewardAd(const std::string& location) const {
    if (m_adsProvider && m_adsProvider->IsRewardedVideoAvailable(location)) return true;
    return m_xPromoManager && m_xPromoManager->IsRewardAdAvailable();
}

// The blocker stays off if any link is missing: settings access, settings, ad section or blocker
// section.
bool AdSystemRewardVideos::BlockerEnabled() const {
    auto* access = ZBCore::Ziroduzi::GameSettings();
    const auto settings = access ? access->GetGameSettings() : nullptr;
    const ZBGameSettings::AdSettings* ads = settings ? settings->GetAdSettings() : nullptr;
    return ads && ads->rewardAdBlockerSettings && ads->rewardAdBlockerSettings->enabled;
}

void AdSystemRewardVideos::ShowRewardAd(const std::string& location,
                                        std::function<void(VideoResult)> onFinish) {
    // A blocker still up belongs to the older request: left up, its kill would end this one.
    RemoveRewardAdBlocker();
    if (m_adCallback)
        Platform::Log::Info("Ads", "Rewarded video at \"{}\": replaced by a newer request",
                            m_currentAdLocation);
    // Set before any source is tried, because the sources, the analytics schema and the handlers
    // read the location from here.
    m_currentAdLocation = location;
    m_adCallback = std::move(onFinish);
    SendNamedEvent("ad_reward_displayed", location);

    IDelegate* del = m_delegate ? m_delegate() : nullptr;
    if (BlockerEnabled() && del && !del->GetRewardAdBlocker().empty()) {
        // Stored before the sources are called, so that an outcome reported inside those calls
        // finds the blocker and can take it down or inform it.
        m_rewardAdBlocker =
            ZBCore::UI::PopUpBase::ShowPopup<RewardAdBlocker>(del->GetRewardAdBlocker());
        if (RewardAdBlocker* blocker = m_rewardAdBlocker.Get()) blocker->Init(this);
    }
    AdEvents::SendAdStartedShowEvent();

    // Outcomes may come inside these calls (a simulated promotion reports at once).
    if (TryXPromoBidRace() || TryProvider() || TryXPromoNoFill()) return;

    // Reached when no source took the request, which includes a simulated promotion that ran but
    // reported false.
    SendNoFillEvent(AD_UNIT_TYPE_REWARD);
    if (m_rewardAdBlocker.Get()) return;  // the blocker owns the request now
    // With no blocker nothing would retry or time out, so the request fails at once; the caller
    // gets its result before ShowRewardAd returns.
    KillRewardAdBlocker();
}

// Returns true only when the promotion really took the request. In simulation mode the promotion
// is shown but the answer is false, so the provider still gets its turn.
bool AdSystemRewardVideos::TryXPromoBidRace() {
    if (!m_xPromoManager || !m_xPromoManager->IsRewardAdAvailable()) return false;
    if (!m_xPromoManager->CanDisplayRewardAd(BidAgainstProvider(true))) return false;
    const bool providerHasOne =
        m_adsProvider && m_adsProvider->IsRewardedVideoAvailable(m_currentAdLocation);
    // When the promotion beats a provider that has an ad ready, it runs under that ad's unique id;
    // otherwise a new id is generated.
    const std::string id = providerHasOne ? m_adsProvider->GetPendingRewardedAdUniqueID()
                                          : GenerateUniqueAdId("XPromoRV");
    // The action holds the shared m_self cell instead of this, since it may be called after the
    // system is destroyed.
    const auto self = m_self;
    m_xPromoManager->ShowRewardAd(id, false, [self] {
        if (*self) (*self)->SendVessilAdEvent(AdInteraction::SHOWN, true);
    });
    return !m_xPromoManager->SimulationMode();
}

// True means handed over, not shown. A later failure comes through OnShowFailed and does not fall
// back to the no-fill promotion.
bool AdSystemRewardVideos::TryProvider() {
    if (!m_adsProvider || !m_adsProvider->IsRewardedVideoAvailable(m_currentAdLocation))
        return false;
    const auto self = m_self;
    m_adsProvider->ShowRewardedVideo(m_currentAdLocation, [self] {
        if (*self) (*self)->SendVessilAdEvent(AdInteraction::SHOWN, false);
    });
    return true;
}

bool AdSystemRewardVideos::TryXPromoNoFill() {
    if (!m_xPromoManager || !m_xPromoManager->IsRewardAdAvailable()) return false;
    // Filling in needs its own permission; losing the bid race earlier does not rule it out.
    if (!m_xPromoManager->IsRewardNoFillAllowed()) return false;
    const auto self = m_self;
    m_xPromoManager->ShowRewardAd(GenerateUniqueAdId("XPromoRVNoFill"), true, [self] {
        if (*self) (*self)->SendVessilAdEvent(AdInteraction::SHOWN, true);
    });
    return !m_xPromoManager->SimulationMode();
}

// Goes straight to the provider, with no availability check and no promotion; the outcome returns
// through the same events as a first attempt. An empty location means there is nothing to retry.
void AdSystemRewardVideos::RetryRewardVideo() {
    if (m_currentAdLocation.empty() || !m_adsProvider) return;
    m_adsProvider->ShowRewardedVideo(m_currentAdLocation, nullptr);
}

// The blocker goes before the caller's action runs: that action may request another ad, and
// removing afterwards would destroy the new request's blocker. When the blocker itself calls this,
// it is destroyed during the call.
void AdSystemRewardVideos::KillRewardAdBlocker() {
    RemoveRewardAdBlocker();
    CallRewardCallback(VideoResult::Failed);
    OnAdFinished();
    AdEvents::SendAdFailedShowEvent();
}

void AdSystemRewardVideos::OnLoaded() {
    RewardAdBlocker* blocker = m_rewardAdBlocker.Get();
    if (!blocker) return;
    blocker->AdLoaded();
    // AdLoaded may lead to a new show whose outcome removes the blocker, so the Ref is read again
    // before the raw pointer is used.
    if (m_rewardAdBlocker.Get() && blocker->IsFinished()) KillRewardAdBlocker();
}

// A simulated promotion must not uncover the screen, because the request is still going on to the
// provider.
void AdSystemRewardVideos::OnStarted(bool isXPromo) {
    if (isXPromo && IsXPromoSimulationMode()) return;
    OnAdStarted();
    RemoveRewardAdBlocker();
}

// The interaction event is sent even for a simulated promotion, but the simulation then stops
// short of the caller's action, which waits for the real outcome.
void AdSystemRewardVideos::OnRewarded(bool isXPromo) {
    SendVessilAdEvent(AdInteraction::REWARDED, isXPromo);
    if (isXPromo && IsXPromoSimulationMode()) return;
    if (!isXPromo) {
        SendNamedEvent("ad_reward_rewarded", m_currentAdLocation);
        ZBAnalytics::Analytics::FirebaseAdsTracker::FirebaseAdWatchedEvent();
    }
    // Copied because a listener may start another request and overwrite m_currentAdLocation while
    // the second event still needs the old one.
    const std::string location = m_currentAdLocation;
    try {
        AdEvents::SendRewardAdShownEvent(location);
        AdEvents::SendAdShownEvent(location);
    } catch (...) {
        // A listener's fault must not keep the reward from the player.
    }
    CallRewardCallback(VideoResult::Finished);
    OnAdFinished();
}

// A skip still counts as an ad shown, so both shown events follow. They come after the caller's
// action, which may begin a new request; hence the copied location.
void AdSystemRewardVideos::OnSkipped(bool isXPromo) {
    SendVessilAdEvent(AdInteraction::SKIPPED, isXPromo);
    if (isXPromo && IsXPromoSimulationMode()) return;
    if (!isXPromo) SendNamedEvent("ad_reward_skipped", m_currentAdLocation);
    const std::string location = m_currentAdLocation;
    CallRewardCallback(VideoResult::Skipped);
    OnAdFinished();
    AdEvents::SendRewardAdShownEvent(location);
    AdEvents::SendAdShownEvent(location);
}

// A failure either ends the request or leaves it with the blocker. Having no internet ends it at
// once, whatever the blocker's state; other codes end it only if there is no blocker or the
// blocker has finished.
void AdSystemRewardVideos::OnShowFailed(bool isXPromo, std::int32_t code,
                                        const std::string& error) {
    SendVessilAdEvent(AdInteraction::FAILED, isXPromo);
    if (isXPromo && IsXPromoSimulationMode()) return;
    if (!isXPromo) {
        // Code and text are joined without a separator: code 3 with "timeout" is sent as
        // "3timeout".
        if (auto* analytics = ZBCore::Ziroduzi::Analytics())
            analytics->SendEvent("ad_reward_failed", {{"location", m_currentAdLocation},
                                                      {"message", std::to_string(code) + error}});
    }
    if (code == ERROR_CODE_NO_INTERNET) {
        RemoveRewardAdBlocker();
        CallRewardCallback(VideoResult::FailedNoInternet);
        OnAdFinished();
        AdEvents::SendAdFailedShowEvent();
        return;
    }
    if (RewardAdBlocker* blocker = m_rewardAdBlocker.Get()) {
        // The blocker hears of the failure before it is asked whether it has finished. While it
        // has not, m_adCallback is kept for a later outcome.
        blocker->AdShowFailed();
        if (!blocker->IsFinished()) return;  // still open under the blocker
        RemoveRewardAdBlocker();
    }
    CallRewardCallback(VideoResult::Failed);
    OnAdFinished();
    AdEvents::SendAdFailedShowEvent();
}

void AdSystemRewardVideos::RemoveRewardAdBlocker() {
    if (RewardAdBlocker* blocker = m_rewardAdBlocker.Get()) {
        blocker->Detach();
        Engine::GameObject::DestroyImmediate(&blocker->gameObject());
    }
    // Also clears a Ref whose pop-up has already gone, for which Get returned null.
    m_rewardAdBlocker.Reset();
}

void AdSystemRewardVideos::CallRewardCallback(VideoResult result) {
    // Moved out and nulled before the call, so an action that requests another ad can store its
    // own without it being wiped here. It also makes a second outcome for the same request find
    // nothing to run.
    std::function<void(VideoResult)> callback = std::move(m_adCallback);
    m_adCallback = nullptr;
    if (!callback) return;
    Platform::Log::Info("Ads", "Rewarded video at \"{}\": {}", m_currentAdLocation,
                        ResultName(result));
    // Exceptions stop here so that the handlers still reach OnAdFinished and their remaining
    // events.
    try {
        callback(result);
    } catch (const std::exception& e) {
        Platform::Log::Error("Ads", "Rewarded caller at \"{}\" threw: {}", m_currentAdLocation,
                             e.what());
    } catch (...) {
        Platform::Log::Error("Ads", "Rewarded caller at \"{}\" threw", m_currentAdLocation);
    }
}

}  // namespace ZBAds
