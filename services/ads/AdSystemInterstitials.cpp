/*
 * Carries one interstitial request at a time from TryToShowInterstitial to its callback. A request
 * passes the ads switch and pacing, announces its start, schedules a cover pop-up, then tries a
 * promotion against the provider's bid, the provider itself and a no-fill promotion. Outcomes
 * arrive through static provider and promotion events, whose handlers end the request in
 * CallInterstitialCallback. Two guards protect late closures: m_self tells them whether this
 * object still exists, and m_requestSerial whether their request is still the current one.
 * Simulated promotions are recorded but do not end a request.
 */
#include "services/ads/AdSystemInterstitials.h"

#include "core/Analytics/AdSchema.h"
#include "core/Events/AdEvents.h"
#include "core/Events/XPromoEvents.h"
#include "core/Services/IPromotion.h"
#include "core/Utils/CoroutineHelper.h"
#include "core/Ziroduzi/AnalyticsAccess.h"
#include "core/Ziroduzi/CoreAccess.h"
#include "platform/device/Log.h"
#include "platform/engine/TemplateRef.h"
#include "services/ads/ClearInterstitialPopUp.h"
#include "services/analytics/FirebaseAdsTracker.h"
#include "settings/GameSettings.h"

#include <exception>

namespace ZBAds {

namespace {
using ZBCore::Events::SubscriberId;
using ZBXPromo::Events::XPromoEvents;

// Key of the counter kept through the core access; under another name the count would begin again
// from the default of 0.
constexpr const char* INTERSTITIALS_WATCHED = "interstitials_watched";
}  // namespace

// Closures given to the provider, the promotion manager and the pop-up share m_self. Nulling what
// it points to turns them into no-ops once this object is gone.
AdSystemInterstitials::~AdSystemInterstitials() {
    *m_self = nullptr;
    // The routine touches members after its wait, so it must not resume after destruction.
    if (m_clearPopUpRoutine.IsRunning() && ZBCore::Utils::CoroutineHelper::Exist())
        ZBCore::Utils::CoroutineHelper::Instance()->Stop(m_clearPopUpRoutine);
    if (m_initialised) Unsubscribe();
}

void AdSystemInterstitials::Initialise(AdsProviderBase* provider,
                                       ZBCore::Services::IXPromoManager* xPromo,
                                       DelegateSource del) {
    if (m_initialised) return;
    // The delegate and the pacing check are in place before Subscribe, so no event handler runs
    // without them.
    m_delegate = std::move(del);
    m_adsCheckCanShow = std::make_unique<AdsCheckCanShow>();
    AdSystemBase::Initialise(provider, xPromo);
    Subscribe();
}

void AdSystemInterstitials::Subscribe() {
    // Tags 1 to 6 belong to the provider's events and 7 to 10 to the promotions'; Unsubscribe must
    // use the same numbers. Both sources share handlers, and the bool tells them which one spoke.
    const auto id = [this](std::uintptr_t tag) { return SubscriberId::Key(this, tag); };
    AdsProviderBase::OnInterstitialAdLoadFailedEvent.Subscribe(
        id(1), [this](const std::string& error) { OnLoadFailed(error); });
    // Sends the named event alone; the SHOWN ad record comes from the closure passed to
    // ShowInterstitial.
    AdsProviderBase::OnInterstitialAdShowSucceededEvent.Subscribe(
        id(2), [this] { SendNamedEvent("ad_interstitial_displayed", m_currentAdLocation); });
    AdsProviderBase::OnInterstitialAdShowFailedEvent.Subscribe(
        id(3), [this](const std::string& error) { OnShowFailed(false, error); });
    AdsProviderBase::OnInterstitialAdClickedEvent.Subscribe(id(4), [this] { OnClicked(false); });
    AdsProviderBase::OnInterstitialAdStartedEvent.Subscribe(id(5), [this] { OnStarted(false); });
    AdsProviderBase::OnInterstitialAdFinishedEvent.Subscribe(
        id(6), [this](const std::string&) { OnClosing(false); });
    XPromoEvents::OnInterstitialAdStartedEvent.Subscribe(id(7), [this] { OnStarted(true); });
    XPromoEvents::OnInterstitialAdFinishedEvent.Subscribe(id(8), [this] { OnClosing(true); });
    XPromoEvents::OnInterstitialAdShowFailedEvent.Subscribe(
        id(9), [this](const std::string& error) { OnShowFailed(true, error); });
    XPromoEvents::OnInterstitialAdClickedEvent.Subscribe(id(10), [this] { OnClicked(true); });
}

void AdSystemInterstitials::Unsubscribe() {
    const auto id = [this](std::uintptr_t tag) { return SubscriberId::Key(this, tag); };
    AdsProviderBase::OnInterstitialAdLoadFailedEvent.Unsubscribe(id(1));
    AdsProviderBase::OnInterstitialAdShowSucceededEvent.Unsubscribe(id(2));
    AdsProviderBase::OnInterstitialAdShowFailedEvent.Unsubscribe(id(3));
    AdsProviderBase::OnInterstitialAdClickedEvent.Unsubscribe(id(4));
    AdsProviderBase::OnInterstitialAdStartedEvent.Unsubscribe(id(5));
    AdsProviderBase::OnInterstitialAdFinishedEvent.Unsubscribe(id(6));
    XPromoEvents::OnInterstitialAdStartedEvent.Unsubscribe(id(7));
    XPromoEvents::OnInterstitialAdFinishedEvent.Unsubscribe(id(8));
    XPromoEvents::OnInterstitialAdShowFailedEvent.Unsubscribe(id(9));
    XPromoEvents::OnInterstitialAdClickedEvent.Unsubscribe(id(10));
}

std::optional<std::vector<std::string>> AdSystemInterstitials::GetWaterfallFromAdsPlacementProvider(
    const ZBGameSettings::AdPlacementProviderWaterfall& section) const {
    return section.interstitial;
}

std::shared_ptr<ZBAnalytics::Analytics::AdSchema> AdSystemInterstitials::GetNewAdSchema(
    bool isXPromo) {
    return std::make_shared<ZBAnalytics::Analytics::AdInterstitialSchema>(GetMediatorName(isXPromo),
                                                                          m_currentAdLocation);
}

// The id is read from the ad's source when the record is made; without that source the schema
// keeps the id it was built with.
void AdSystemInterstitials::SetAdUniqueIDToSchema(bool isXPromo,
                                                  ZBAnalytics::Analytics::AdSchema& schema) {
    if (isXPromo) {
        if (m_xPromoManager) schema.SetAdUniqueID(m_xPromoManager->GetDisplayingInterstitialAdId().value_or(""));
    } else if (m_adsProvider) {
        schema.SetAdUniqueID(m_adsProvider->GetPendingInterstitialAdUniqueID());
    }
}

ClearInterstitialPopUp* AdSystemInterstitials::ClearPopUp() const {
    return m_clearInterstitialPopUp.Get();
}

// Asks about the provider's ad only. A false answer does not rule out that TryToShowInterstitial
// finds a promotion to show.
bool AdSystemInterstitials::CanShowIntersitial(const std::string& location) {
    if (!m_adsEnabled || !m_adsCheckCanShow) return false;
    if (!m_adsCheckCanShow->CanShowInterstitialAtLocation(location)) return false;
    if (!m_adsProvider || !m_adsProvider->IsInterstitialReady()) return false;
    return !m_adsProvider->IsInterstitialPlacementCapped(location);
}

// The request may end inside this call, for example when ads are disabled, so onFinish can run
// before it returns.
void AdSystemInterstitials::TryToShowInterstitial(const std::string& location,
                                                  std::function<void()> onFinish) {
    // Logged before m_requestLocation is overwritten below, so the line names the older request's
    // place.
    if (m_requestPending)
        Platform::Log::Info("Ads", "Interstitial at \"{}\": replaced by a newer request",
                            m_requestLocation);
    Platform::Log::Info("Ads", "Interstitial at \"{}\": asked", location);
    // The older request's cover goes with it; its closing must not end this one.
    const std::uint64_t serial = ++m_requestSerial;
    m_requestPending = false;
    // Cleared before the cover is closed: if that closing comes back to CallInterstitialCallback,
    // it finds no callback to run.
    m_adCallback = nullptr;
    ClearInterstitialClearPopUp();
    m_adCallback = std::move(onFinish);
    m_requestPending = true;
    m_requestLocation = location;
    // This flag and the next let OnLoadFailed tell a request that announced its show but never got
    // an ad on screen from the other cases.
    m_requestStartedShow = false;
    m_requestAdStarted = false;

    const bool providerReady = m_adsProvider && m_adsProvider->IsInterstitialReady();
    // An empty location counts as open, and so does a missing provider; in the latter case
    // providerReady is false and decides the branch below.
    const bool placementOpen = location.empty() || !m_adsProvider ||
                               !m_adsProvider->IsInterstitialPlacementCapped(location);
    const bool xPromoAvailable = m_xPromoManager && m_xPromoManager->IsInterstitialAdAvailable();

    if (!m_adsEnabled) return CallInterstitialCallback("ads disabled");
    if (!m_adsCheckCanShow || !m_adsCheckCanShow->CanShowInterstitialAtLocation(location))
        return CallInterstitialCallback("refused by pacing");

    // Stored after the refusals above, so a refused request does not change the location used in
    // records of an ad already on screen.
    m_currentAdLocation = location;
    if (!providerReady || !placementOpen) {
        // Sent even when a promotion can still step in; the request ends here only if there is
        // none.
        SendNamedEvent("ad_interstitial_not_loaded", location);
        if (!xPromoAvailable) return CallInterstitialCallback("nothing to show");
    }

    m_requestStartedShow = true;
    AdEvents::SendAdStartedShowEvent();
    // The cover exists to let a waiting caller go on, so a request without a callback gets none.
    // Its routine is started before the show calls, because an ad starting inside them has to find
    // it and stop it.
    if (m_adCallback) {
        auto routine = ShowClearPopUpRoutine();
        m_clearPopUpRoutine = ZBCore::Utils::CoroutineHelper::Instance()->Run(std::move(routine));
    }

    // Outcomes may come inside these calls (a simulated promotion reports at once).
    if (TryXPromoBidRace(providerReady) || TryProvider() || TryXPromoNoFill()) return;

    // A simulated promotion can also lead here, since its Try method returns false.
    SendNoFillEvent(AD_UNIT_TYPE_INTERSTITIAL);
    // With nothing on screen no close will come: end now and give the sound and input back.
    if (m_requestPending && m_requestSerial == serial) {
        // An outcome inside the calls above may already have ended this request, and its callback
        // may have asked for another. If request 4 led to request 5, serial is 4 and
        // m_requestSerial is 5, and the newer one is left alone.
        CallInterstitialCallback("nothing shown");
        OnAdFinished();
        AdEvents::SendAdFailedShowEvent();
    }
}

bool AdSystemInterstitials::TryXPromoBidRace(bool providerReady) {
    if (!m_xPromoManager || !m_xPromoManager->IsInterstitialAdAvailable()) return false;
    // The manager weighs the promotion against the revenue of the provider's waiting interstitial,
    // or against none without a provider.
    if (!m_xPromoManager->CanDisplayInterstitialAd(BidAgainstProvider(false))) return false;
    // With a provider ad waiting, the promotion takes over that ad's id; otherwise it gets a new
    // one.
    const std::string id = providerReady ? m_adsProvider->GetPendingInterstitialAdUniqueID()
                                         : GenerateUniqueAdId("XPromoInt");
    // The closure holds a copy of m_self rather than this, as it may run after the object is
    // destroyed.
    const auto self = m_self;
    m_xPromoManager->ShowInterstitialAd(id, false, [self] {
        if (*self) (*self)->SendVessilAdEvent(AdInteraction::SHOWN, true);
    });
    // In simulation the promotion has been run and recorded, but false lets TryProvider go on to
    // the real ad.
    return !m_xPromoManager->SimulationMode();
}

bool AdSystemInterstitials::TryProvider() {
    if (!m_adsProvider || !m_adsProvider->IsInterstitialReady()) return false;
    const auto self = m_self;
    m_adsProvider->ShowInterstitial(m_currentAdLocation, [self] {
        if (*self) (*self)->SendVessilAdEvent(AdInteraction::SHOWN, false);
    });
    // True means the ad was handed over, not that it appeared; a failure comes later through
    // OnShowFailed.
    return true;
}

// Last resort, without a bid comparison. It needs the manager's permission for no-fill and always
// makes a new id, and in simulation it too returns false.
bool AdSystemInterstitials::TryXPromoNoFill() {
    if (!m_xPromoManager || !m_xPromoManager->IsInterstitialAdAvailable()) return false;
    if (!m_xPromoManager->IsInterstitialNoFillAllowed()) return false;
    const auto self = m_self;
    m_xPromoManager->ShowInterstitialAd(GenerateUniqueAdId("XPromoIntNoFill"), true, [self] {
        if (*self) (*self)->SendVessilAdEvent(AdInteraction::SHOWN, true);
    });
    return !m_xPromoManager->SimulationMode();
}

Engine::Routine AdSystemInterstitials::ShowClearPopUpRoutine() {
    IDelegate* del = m_delegate ? m_delegate() : nullptr;
    // No delegate or no prefab means no cover; the request then waits for the ad's own events.
    if (!del || del->GetInterstitialClearPrefab().empty()) co_return;
    // Kept as a local value so that the delegate is not needed again after the wait.
    const Engine::TemplateRef prefab = del->GetInterstitialClearPrefab();
    Engine::WaitForSeconds wait{INTERSTITIAL_CLEAR_POP_UP_WAIT_TIME};
    co_await wait;
    // Emptied before the pop-up opens, so that ClearInterstitialClearPopUp does not try to stop
    // the routine it may be called from.
    m_clearPopUpRoutine = {};
    const auto self = m_self;
    // Still the serial of the request that started this routine, because a newer request stops the
    // routine before it gets here.
    const std::uint64_t serial = m_requestSerial;
    m_clearInterstitialPopUp =
        ZBCore::UI::PopUpBase::ShowPopup<ClearInterstitialPopUp>(prefab, [self, serial] {
            if (*self && (*self)->m_requestSerial == serial)
                (*self)->CallInterstitialCallback("clear pop-up closed");
        });
}

void AdSystemInterstitials::ClearInterstitialClearPopUp() {
    if (m_clearPopUpRoutine.IsRunning() && ZBCore::Utils::CoroutineHelper::Exist())
        ZBCore::Utils::CoroutineHelper::Instance()->Stop(m_clearPopUpRoutine);
    // Emptied even when the helper is gone and nothing could be stopped.
    m_clearPopUpRoutine = {};
    if (m_clearInterstitialPopUp.Get()) {
        // Reset before closing: the closing may call CallInterstitialCallback, which returns to
        // this method and must find no pop-up left to close.
        m_clearInterstitialPopUp.Reset();
        ClearInterstitialPopUp::ClosePopUp();
    }
}

// Ends the request at most once. State is cleared before the callback runs, so a second outcome
// finds nothing to call, and the callback itself may ask for a new interstitial.
void AdSystemInterstitials::CallInterstitialCallback(const char* ending) {
    // Taken first: closing the pop-up below may come back here.
    std::function<void()> callback = std::move(m_adCallback);
    // A moved-from std::function is left in an unspecified state, so it is emptied explicitly.
    m_adCallback = nullptr;
    const bool pending = m_requestPending;
    // Copied because the callback may start a request that overwrites m_requestLocation before the
    // error lines below use it.
    const std::string location = m_requestLocation;
    m_requestPending = false;
    if (pending) Platform::Log::Info("Ads", "Interstitial at \"{}\": {}", location, ending);
    ClearInterstitialClearPopUp();
    if (!callback) return;
    // A caller that throws must not leave the request half-ended.
    try {
        callback();
    } catch (const std::exception& e) {
        Platform::Log::Error("Ads", "Interstitial caller at \"{}\" threw: {}", location, e.what());
    } catch (...) {
        Platform::Log::Error("Ads", "Interstitial caller at \"{}\" threw", location);
    }
}

void AdSystemInterstitials::OnLoadFailed(const std::string&) {
    // Worked out before the call below, which clears m_requestPending.
    const bool failedShow = m_requestPending && m_requestStartedShow && !m_requestAdStarted;
    CallInterstitialCallback("load failed");
    // Nothing came on screen after AdStartedShow: no close will give the sound and input back.
    if (failedShow) {
        OnAdFinished();
        AdEvents::SendAdFailedShowEvent();
    }
}

void AdSystemInterstitials::OnShowFailed(bool isXPromo, const std::string& error) {
    // A simulated promotion's failure must not end a request that the provider may still serve.
    if (isXPromo && IsXPromoSimulationMode()) return;
    if (!isXPromo) {
        if (auto* analytics = ZBCore::Ziroduzi::Analytics())
            analytics->SendEvent("ad_interstitial_show_failed", {{"location", m_currentAdLocation},
                                                                 {"ads_provider_error", error}});
    }
    CallInterstitialCallback("show failed");
    OnAdFinished();
    AdEvents::SendAdFailedShowEvent();
}

void AdSystemInterstitials::OnClicked(bool isXPromo) {
    // Clicks of simulated promotions are recorded too, with the schema marked as simulated; the
    // named event is for provider ads.
    SendVessilAdEvent(AdInteraction::CLICKED, isXPromo);
    if (!isXPromo) SendNamedEvent("ad_interstitial_clicked", m_currentAdLocation);
}

void AdSystemInterstitials::OnStarted(bool isXPromo) {
    if (isXPromo && IsXPromoSimulationMode()) return;
    // From here a load failure no longer counts as a failed show. The request stays pending until
    // the ad closes.
    m_requestAdStarted = true;
    OnAdStarted();
    // The ad now covers the screen, so the cover is stopped if still waiting or closed if open.
    ClearInterstitialClearPopUp();
}

void AdSystemInterstitials::OnClosing(bool isXPromo) {
    // Recorded before the callback, which may start a request that changes the current location.
    SendVessilAdEvent(AdInteraction::CLOSED, isXPromo);
    SendNamedEvent("ad_interstitial_closed", m_currentAdLocation);
    // A simulated close is not counted as watched and leaves the request to the real ad.
    if (isXPromo && IsXPromoSimulationMode()) return;
    if (!isXPromo) ZBAnalytics::Analytics::FirebaseAdsTracker::FirebaseAdWatchedEvent();
    // Counts provider ads and real promotions alike; with nothing stored yet, the first close
    // writes 1.
    if (auto* core = ZBCore::Ziroduzi::Core())
        core->SetInt(INTERSTITIALS_WATCHED, core->GetInt(INTERSTITIALS_WATCHED, 0) + 1);
    // The callback may ask for another interstitial and replace m_currentAdLocation, while the
    // events below must name the ad that just closed.
    const std::string location = m_currentAdLocation;
    CallInterstitialCallback("closed after display");
    // Clears the shared on-screen flag before the events go out, so their listeners no longer see
    // this ad as showing.
    OnAdFinished();
    AdEvents::SendInterstitialAdShownEvent(location);
    AdEvents::SendAdShownEvent(location);
}

}  // namespace ZBAds
