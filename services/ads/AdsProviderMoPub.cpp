/*
 * Runs interstitials, rewarded videos and banners on one mediation SDK and turns its callbacks
 * into the class-wide provider events. Init subscribes and starts the SDK, the Deal methods mark
 * the formats to serve and subscribe to their callbacks, and OnSDKInitialised then loads plugins
 * and first ads for the dealt formats. Interstitial and rewarded ads go through load, ready, show
 * and reload, while Tick advances their load deadlines and retry timers. Impression data kept for
 * each of those two formats feeds the analytics, server and attribution records.
 */
#include "services/ads/AdsProviderMoPub.h"

#include "services/attribution/AttributionAdEvents.h"

#include "core/Analytics/AdImpressionSchema.h"
#include "core/Ziroduzi/AnalyticsAccess.h"
#include "services/ads/AdsBuildSettings.h"
#include "services/ads/AdsProviderRegistry.h"
#include "services/ads/MopubEvents.h"
#include "services/ads/ZembraMoPub.h"

#include <cmath>
#include <limits>

namespace ZBAds {

using Platform::Ads::ImpressionData;
namespace A = ZBAnalytics::Analytics;

AdsProviderMoPub::AdsProviderMoPub(std::shared_ptr<Platform::Ads::AdMediationSdk> sdk)
    : m_sdk(sdk ? std::move(sdk) : Platform::Ads::AdMediationSdk::CurrentShared()) {}

// The SDK handlers capture this, so each subscription has to be gone before the provider is.
AdsProviderMoPub::~AdsProviderMoPub() {
    for (auto& unsubscribe : m_unsubscribe)
        unsubscribe();
}

// The event has to be a member of m_sdk, since that is the object the stored closure keeps alive.
// Each call adds a subscription, so Init and the Deal methods must run once per provider or the
// handlers fire twice.
template <class... A, class F>
void AdsProviderMoPub::Listen(Engine::Event<A...>& event, F handler) {
    const auto id = event.Subscribe([this, handler](A... args) { (this->*handler)(args...); });
    // The SDK outlives every provider it serves (both hold it).
    m_unsubscribe.push_back([sdk = m_sdk, &event, id] { event.Unsubscribe(id); });
}

// Answers before returning and without waiting for the SDK, so a waterfall that reaches this
// provider stops here.
void AdsProviderMoPub::CanUseProvider(const std::function<void(bool)>& answer) {
    if (answer) answer(true);
}

void AdsProviderMoPub::Register() {
    AdsProviderRegistry::Register(PROVIDER_NAME,
                                  {[](std::function<void(bool)> answer) { CanUseProvider(answer); },
                                   []() -> std::unique_ptr<AdsProviderBase> {
                                       return std::make_unique<AdsProviderMoPub>();
                                   }});
}

// Drops the fraction and clamps to the 32-bit range: 2.9 gives 2, -2.9 gives -2 and 3e9 gives
// 2147483647. NaN is handled first because it fails both comparisons and would reach the cast,
// which is undefined for it.
std::int32_t AdsProviderMoPub::RewardAmount(float amount) {
    if (std::isnan(amount)) return 0;
    constexpr auto lowest = std::numeric_limits<std::int32_t>::min();
    constexpr auto highest = std::numeric_limits<std::int32_t>::max();
    // The limits as doubles are exact, so the comparison decides before any conversion.
    const double value = static_cast<double>(amount);
    if (value <= static_cast<double>(lowest)) return lowest;
    if (value >= static_cast<double>(highest)) return highest;
    return static_cast<std::int32_t>(value);
}

// ---- set-up

void AdsProviderMoPub::Init(Engine::GameObject* parent) {
    (void)parent;
    // The ids come first because InitMoPub puts the interstitial one in the configuration. The
    // subscriptions precede InitMoPub so that an initialised notice raised during start-up is
    // still heard.
    SetAdUnitIds();
    Listen(m_sdk->OnSdkInitializedEvent, &AdsProviderMoPub::OnSDKInitialised);
    Listen(m_sdk->OnImpressionTrackedEvent, &AdsProviderMoPub::OnImpressionTrackedEvent);
    m_adsServer = std::make_unique<ZBServer::Requests::AdsServer>();
    InitMoPub();
}

// Each list gets one element, which the load and show methods read with front(); their empty
// checks cover calls made before Init.
void AdsProviderMoPub::SetAdUnitIds() {
    const AdsBuildSettings& s = AdsBuildSettings::Get();
    _interstitialAdUnits = {s.interstitialAdUnit};
    _bannerAdUnits = {s.bannerAdUnit};
    _rewardedVideoAdUnits = {s.rewardedAdUnit};
}

void AdsProviderMoPub::InitMoPub() {
    Platform::Ads::SdkConfiguration configuration;
    configuration.adUnitId = _interstitialAdUnits.empty() ? "" : _interstitialAdUnits.front();
    configuration.logLevel = Platform::Ads::LogLevel::None;
    configuration.mediatedNetworks = ZembraMoPub::GetMediatedNetworks();
    m_sdk->InitializeSdk(configuration);
    m_sdk->EnableLocationSupport(false);
}

void AdsProviderMoPub::DealInterstial() {
    AdsProviderBase::DealInterstial();
    // If the SDK is not ready yet, the flag set by the base call makes OnSDKInitialised load the
    // plugins and the first ad later.
    if (m_initialised) m_sdk->LoadInterstitialPluginsForAdUnits(_interstitialAdUnits);
    Listen(m_sdk->OnInterstitialLoadedEvent, &AdsProviderMoPub::InterstitialReadyEvent);
    Listen(m_sdk->OnInterstitialFailedEvent, &AdsProviderMoPub::InterstitialLoadFailedEvent);
    Listen(m_sdk->OnInterstitialShownEvent, &AdsProviderMoPub::InterstitialAdOpenedEvent);
    Listen(m_sdk->OnInterstitialClickedEvent, &AdsProviderMoPub::InterstitialAdClickedEvent);
    Listen(m_sdk->OnInterstitialDismissedEvent, &AdsProviderMoPub::InterstitialAdClosedEvent);
    Listen(m_sdk->OnInterstitialExpiredEvent, &AdsProviderMoPub::InterstitialExpiredEvent);
    // A load is heard through two callbacks: the plain one marks the ad ready, this one brings the
    // impression data for the wrapper.
    Listen(m_sdk->OnInterstitialLoadedWithDataEvent, &AdsProviderMoPub::RewardedZembraIntLoaded);
}

void AdsProviderMoPub::DealRewards() {
    AdsProviderBase::DealRewards();
    if (m_initialised) m_sdk->LoadRewardedVideoPluginsForAdUnits(_rewardedVideoAdUnits);
    Listen(m_sdk->OnRewardedVideoLoadedEvent, &AdsProviderMoPub::RewardedVideoAdLoadedEvent);
    Listen(m_sdk->OnRewardedVideoFailedEvent, &AdsProviderMoPub::RewardedVideoLoadFailedEvent);
    Listen(m_sdk->OnRewardedVideoShownEvent, &AdsProviderMoPub::RewardedVideoStartEvent);
    Listen(m_sdk->OnRewardedVideoClickedEvent, &AdsProviderMoPub::RewardedVideoClickedEvent);
    Listen(m_sdk->OnRewardedVideoFailedToPlayEvent,
           &AdsProviderMoPub::RewardedVideoAdShowFailedEvent);
    Listen(m_sdk->OnRewardedVideoReceivedRewardEvent,
           &AdsProviderMoPub::RewardedVideoAdRewardedEvent);
    Listen(m_sdk->OnRewardedVideoClosedEvent, &AdsProviderMoPub::RewardedVideoAdClosedEvent);
    Listen(m_sdk->OnRewardedVideoLoadedWithDataEvent, &AdsProviderMoPub::RewardedZembraRVLoaded);
}

void AdsProviderMoPub::DealBanners() {
    AdsProviderBase::DealBanners();
    if (m_initialised) m_sdk->LoadBannerPluginsForAdUnits(_bannerAdUnits);
    auto& sdk = *m_sdk;
    const auto clicked =
        sdk.OnBannerClickedEvent.Subscribe([this](const std::string&) { OnBannerAdClicked(); });
    const auto expanded = sdk.OnBannerExpandedEvent.Subscribe(
        [this](const std::string&) { OnBannerAdScreenPresented(); });
    const auto collapsed = sdk.OnBannerCollapsedEvent.Subscribe(
        [this](const std::string&) { OnBannerAdScreenDismissed(); });
    const auto loaded = sdk.OnBannerLoadedEvent.Subscribe(
        [this](const std::string&, float) { OnBannerAdLoaded(); });
    const auto failed = sdk.OnBannerFailedEvent.Subscribe(
        [this](const std::string&, const std::string& error) { OnBannerAdLoadFailed(error); });
    // One closure removes all five banner subscriptions, and its own pointer to the SDK keeps the
    // events alive until it has run.
    m_unsubscribe.push_back([held = m_sdk, clicked, expanded, collapsed, loaded, failed] {
        held->OnBannerClickedEvent.Unsubscribe(clicked);
        held->OnBannerExpandedEvent.Unsubscribe(expanded);
        held->OnBannerCollapsedEvent.Unsubscribe(collapsed);
        held->OnBannerLoadedEvent.Unsubscribe(loaded);
        held->OnBannerFailedEvent.Unsubscribe(failed);
    });
}

void AdsProviderMoPub::OnSDKInitialised(const std::string& adUnit) {
    (void)adUnit;
    // Set first, because the load methods called below turn back while it is false, and LoadBanner
    // would queue itself again.
    m_initialised = true;
    if (m_providingBanner) {
        m_sdk->LoadBannerPluginsForAdUnits(_bannerAdUnits);
        if (m_pendingBannerLoadRequest) {
            m_pendingBannerLoadRequest = false;
            LoadBanner();
        }
    }
    if (m_providingInt) {
        // Made before the first request, so that a failure reported during that call already finds
        // a retry timer to start.
        m_exponentialRetryInt =
            std::make_unique<ExponentialRetry>([this] { LoadInterstitialAd(); }, 6);
        m_sdk->LoadInterstitialPluginsForAdUnits(_interstitialAdUnits);
        LoadInterstitialAd();
    }
    if (m_providingRV) {
        m_exponentialRetryRV =
            std::make_unique<ExponentialRetry>([this] { LoadRewardedVideo(); }, 6);
        m_sdk->LoadRewardedVideoPluginsForAdUnits(_rewardedVideoAdUnits);
        LoadRewardedVideo();
    }
}

// ---- loading

void AdsProviderMoPub::LoadInterstitialAd() {
    // A waiting ad makes this a no-op. A load under way does not: another call sends a new request
    // and restarts the deadline.
    if (!m_initialised || m_isInterstitialReady) return;
    if (_interstitialAdUnits.empty()) return;
    m_pendingImpressionDataInt.StartLoad();
    // Has to precede the request. If the SDK answered inside the call, setting the wait afterwards
    // would undo the handler's reset, and Tick would later time out a load that had already ended.
    m_interstitialLoadWait = 0.0f;
    m_sdk->RequestInterstitialAd(_interstitialAdUnits.front(), "", "");
}

void AdsProviderMoPub::LoadRewardedVideo() {
    if (!m_initialised || m_rewardedVideoLoading || m_isRewardedReady) return;
    // Blocks overlapping requests until the loaded or failed handler clears it; the deadline in
    // Tick ends in the failed handler too.
    m_rewardedVideoLoading = true;
    if (_rewardedVideoAdUnits.empty()) return;
    m_pendingImpressionDataRV.StartLoad();
    m_rewardedLoadWait = 0.0f;
    m_sdk->RequestRewardedVideo(_rewardedVideoAdUnits.front(), {}, "", "", NO_LOCATION, NO_LOCATION,
                                "");
}

void AdsProviderMoPub::InterstitialReadyEvent(const std::string&) {
    m_interstitialLoadWait.reset();
    // Set before the event is raised: listeners run synchronously, and one that shows the ad at
    // once must pass the check in ShowInterstitial.
    m_isInterstitialReady = true;
    if (m_exponentialRetryInt) m_exponentialRetryInt->ResetPow();
    OnInterstitialAdReady();
}

// Called by the SDK and, past the deadline, by Tick. Listeners hear the failure before the retry
// timer starts.
void AdsProviderMoPub::InterstitialLoadFailedEvent(const std::string&, const std::string& error) {
    m_interstitialLoadWait.reset();
    m_isInterstitialReady = false;
    OnInterstitialAdLoadFailed(error);
    if (m_exponentialRetryInt) m_exponentialRetryInt->StartRetryTimer();
}

void AdsProviderMoPub::InterstitialExpiredEvent(const std::string&) {
    // Must drop before the load call, which would otherwise take the expired ad for a waiting one
    // and request nothing.
    m_isInterstitialReady = false;
    LoadInterstitialAd();
}

void AdsProviderMoPub::InterstitialAdOpenedEvent(const std::string&) {
    OnInterstitialAdStarted();
    OnInterstitialAdShowSucceeded();
}

void AdsProviderMoPub::InterstitialAdClickedEvent(const std::string&) {
    OnInterstitialAdClicked();
}

void AdsProviderMoPub::InterstitialAdClosedEvent(const std::string& adUnit) {
    // Goes through because ShowInterstitial has already cleared the ready flag. The next load is
    // requested before listeners hear that this ad finished.
    LoadInterstitialAd();
    OnInterstitialAdFinished(adUnit);
}

void AdsProviderMoPub::RewardedVideoAdLoadedEvent(const std::string&) {
    m_rewardedLoadWait.reset();
    m_isRewardedReady = true;
    m_rewardedVideoLoading = false;
    if (m_exponentialRetryRV) m_exponentialRetryRV->ResetPow();
    OnRewardedVideoAdLoaded();
}

// Unlike a failed interstitial, this raises no provider event; the retry timer is its only
// follow-up.
void AdsProviderMoPub::RewardedVideoLoadFailedEvent(const std::string&, const std::string&) {
    m_rewardedLoadWait.reset();
    m_rewardedVideoLoading = false;
    if (m_exponentialRetryRV) m_exponentialRetryRV->StartRetryTimer();
}

void AdsProviderMoPub::RewardedVideoStartEvent(const std::string&) {
    OnRewardedVideoAdStarted();
}

void AdsProviderMoPub::RewardedVideoClickedEvent(const std::string& adUnit) {
    OnRewardedVideoAdClicked(AdPlacement(adUnit, "", 0));
}

// The reward is only stored here and is paid out when the video closes. The next load is requested
// meanwhile, so the ready flag has to drop first.
void AdsProviderMoPub::RewardedVideoAdRewardedEvent(const std::string& adUnit,
                                                    const std::string& label, float amount) {
    m_rewardAdPlacement.emplace(adUnit, label, RewardAmount(amount));
    m_rewardAdRewarded = true;
    m_isRewardedReady = false;
    LoadRewardedVideo();
}

// Closing settles the outcome: a stored reward raises the rewarded event, anything else the
// skipped event, never both.
void AdsProviderMoPub::RewardedVideoAdClosedEvent(const std::string&) {
    if (m_rewardAdRewarded && m_rewardAdPlacement) {
        // Copied and cleared before the event is raised, so a listener that starts another video
        // finds no leftover reward, and the reset cannot take away the placement being passed.
        const AdPlacement placement = *m_rewardAdPlacement;
        m_rewardAdRewarded = false;
        m_rewardAdPlacement.reset();
        OnRewardedVideoAdRewarded(placement);
        return;
    }
    m_rewardAdRewarded = false;
    m_rewardAdPlacement.reset();
    OnRewardedVideoAdSkipped();
}

void AdsProviderMoPub::RewardedVideoAdShowFailedEvent(const std::string&, std::int32_t code,
                                                      const std::string& error) {
    // Sent before the reload, because LoadRewardedVideo starts the same wrapper on the next ad and
    // the record must describe the one that failed.
    SendCustomImpressionData<A::AdImpressionErrorSchema>(m_pendingImpressionDataRV.GetMopubData(),
                                                         m_pendingImpressionDataRV.GetAdUniqueID(),
                                                         std::nullopt);
    m_isRewardedReady = false;
    LoadRewardedVideo();
    // Reported, so a request with no blocker over it still ends.
    OnRewardedVideoAdShowFailed(
        code == Platform::Ads::NO_CONNECTION_ERROR ? NO_INTERNET_ERROR_CODE : code, error);
}

// ---- impression data

void AdsProviderMoPub::LoadedWithData(MopubImpressionDataWrapper& wrapper,
                                      const ImpressionData& data) {
    // The wrapper takes the data first, as the id and load duration below are read back from it.
    // When it returns false, no loaded record is sent.
    if (!wrapper.AdLoaded(data)) return;
    SendCustomImpressionData<A::AdImpressionLoadedSchema>(
        wrapper.GetMopubData(), wrapper.GetAdUniqueID(), wrapper.GetLoadDuration());
}

void AdsProviderMoPub::RewardedZembraIntLoaded(const ImpressionData& data) {
    LoadedWithData(m_pendingImpressionDataInt, data);
}

void AdsProviderMoPub::RewardedZembraRVLoaded(const ImpressionData& data) {
    LoadedWithData(m_pendingImpressionDataRV, data);
}

void AdsProviderMoPub::OnImpressionTrackedEvent(const std::string& adUnitId,
                                                const ImpressionData& data) {
    // This data comes straight from the callback, not from a wrapper, so the record has an empty
    // unique id and no load time.
    SendCustomImpressionData<A::AdImpressionStandardSchema>(data, "", std::nullopt);
    MopubEvents::SendImpressionTrackedEvent(adUnitId, data);
    ZBAttribution::Attribution::AttributionAdEvents::ImpressionTracked.Raise(
        adUnitId, data.adUnitFormat, data.publisherRevenue);
}

template <class Schema>
void AdsProviderMoPub::SendCustomImpressionData(const ImpressionData& d,
                                                const std::string& uniqueId,
                                                std::optional<std::int64_t> loadTime) {
    auto* analytics = ZBCore::Ziroduzi::Analytics();
    if (!analytics) return;
    // The fields are filled by position and many are neighbouring strings, so a swapped pair could
    // compile unnoticed; keep the order of the struct. The Schema argument alone decides which
    // event the record becomes.
    A::AdImpressionData record{d.appVersion,         d.adUnitId,        d.adUnitName,
                               d.adUnitFormat,       d.impressionId,    d.currency,
                               d.publisherRevenue,   d.adGroupId,       d.adGroupName,
                               d.adGroupType,        d.adGroupPriority, d.country,
                               d.precision,          d.networkName,     d.networkPlacementId,
                               d.jsonRepresentation, uniqueId,          loadTime};
    analytics->AddEvent(std::make_shared<Schema>(record));
}

void AdsProviderMoPub::SendEarlyRovikImpressionEvent(const MopubImpressionDataWrapper& wrapper) {
    // The server object is created in Init; before that the report is skipped.
    if (m_adsServer)
        m_adsServer->SendMopubILRD(wrapper.GetJsonRepresenation(), wrapper.GetAdUniqueID());
}

// Runs just before a show, while the wrapper still describes the ad about to appear; the next load
// restarts it.
void AdsProviderMoPub::SendEarlyImpression(const MopubImpressionDataWrapper& wrapper) {
    SendCustomImpressionData<A::AdImpressionEarlySchema>(wrapper.GetMopubData(),
                                                         wrapper.GetAdUniqueID(), std::nullopt);
    SendEarlyRovikImpressionEvent(wrapper);
    MopubEvents::SendEarlyImpressionEvent(wrapper);
    ZBAttribution::Attribution::AttributionAdEvents::EarlyImpression.Raise(
        wrapper.GetMopubData().publisherRevenue);
}

// ---- showing

void AdsProviderMoPub::ShowInterstitial(const std::string& location, ShownAction shown) {
    (void)location;
    // A refused show returns silently: shown is not called and no failure event is raised.
    if (!m_initialised || !m_isInterstitialReady || _interstitialAdUnits.empty()) return;
    // Cleared before the SDK call, so a second request cannot use the same ad and the close
    // handler can load the next one.
    m_isInterstitialReady = false;
    SendEarlyImpression(m_pendingImpressionDataInt);
    // Runs ahead of the SDK call, so the caller is prepared even if the opened event arrives
    // during it.
    if (shown) shown();
    m_sdk->ShowInterstitialAd(_interstitialAdUnits.front());
}

void AdsProviderMoPub::ShowRewardedVideo(const std::string& location, ShownAction shown) {
    if (!IsRewardedVideoAvailable(location) || _rewardedVideoAdUnits.empty()) return;
    // Same order as for interstitials: report the impression, tell the caller, then hand over to
    // the SDK.
    SendEarlyImpression(m_pendingImpressionDataRV);
    if (shown) shown();
    m_sdk->ShowRewardedVideo(_rewardedVideoAdUnits.front(), "");
}

// ---- the rest

void AdsProviderMoPub::OnPause(bool paused) {
    m_pendingImpressionDataInt.OnPause(paused);
    m_pendingImpressionDataRV.OnPause(paused);
}

// An empty wait means no load is being timed. The failed handlers empty it, so each load times out
// at most once, and front() is valid because a wait starts only after the list was found
// non-empty.
void AdsProviderMoPub::Tick(float elapsedSeconds) {
    // Past the deadline a load is a failed one: the systems hear it and the retry starts. An
    // answer that still comes later is taken as the answer to the load asked for then.
    if (m_interstitialLoadWait && (*m_interstitialLoadWait += elapsedSeconds) >= LOAD_DEADLINE_SECONDS)
        InterstitialLoadFailedEvent(_interstitialAdUnits.front(), LOAD_TIMED_OUT);
    if (m_rewardedLoadWait && (*m_rewardedLoadWait += elapsedSeconds) >= LOAD_DEADLINE_SECONDS)
        RewardedVideoLoadFailedEvent(_rewardedVideoAdUnits.front(), LOAD_TIMED_OUT);
    // Ticked after the deadlines, so a retry timer started by a timeout above gets its first Tick
    // in this same call.
    if (m_exponentialRetryRV) m_exponentialRetryRV->Tick(elapsedSeconds);
    if (m_exponentialRetryInt) m_exponentialRetryInt->Tick(elapsedSeconds);
}

void AdsProviderMoPub::LoadBanner() {
    if (!m_initialised) {
        // Several early calls collapse into one request, which OnSDKInitialised replays if banners
        // are dealt. Position and size are read at that point, so changes made in between still
        // count.
        m_pendingBannerLoadRequest = true;
        return;
    }
    if (_bannerAdUnits.empty()) return;
    m_sdk->RequestBanner(_bannerAdUnits.front(), m_bannerPosition, m_bannerSize, "", "");
}

// Only stored for the next RequestBanner; a banner already requested is not moved. Every value but
// TOP means bottom centre.
void AdsProviderMoPub::SetBannerPosition(BannerPosition position) {
    m_bannerPosition = position == BannerPosition::TOP ? Platform::Ads::AdPosition::TopCenter
                                                       : Platform::Ads::AdPosition::BottomCenter;
}

void AdsProviderMoPub::DestroyBanner() {
    // No banner is requested before the SDK is ready, so there is nothing to destroy until then.
    if (!m_initialised || _bannerAdUnits.empty()) return;
    m_sdk->DestroyBanner(_bannerAdUnits.front());
}

// Goes to the SDK at once, with no wait for initialisation and no copy kept here.
void AdsProviderMoPub::SetConsent(bool consented) {
    if (consented)
        m_sdk->GrantConsent();
    else
        m_sdk->RevokeConsent();
}

}  // namespace ZBAds
