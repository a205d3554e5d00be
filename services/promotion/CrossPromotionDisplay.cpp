/*
 * Checks the conditions for each kind of location promotion and, when they hold, passes template
 * and location to the matching host function. Initialise must come first, because without a
 * delegate or manager the promotions are refused. Locations are looked up in the manager by name
 * on each call, and templates are asked from the delegate at the time of showing. The pop-up's
 * start time goes to the core's saved data, where the cool-down check reads it back.
 */
#include "services/promotion/CrossPromotionDisplay.h"

#include "core/SaveData/Buckets/BucketCrossPromotion.h"
#include "core/Ziroduzi/CoreAccess.h"
#include "platform/device/Log.h"
#include "services/promotion/CrossPromotionLocation.h"
#include "services/promotion/CrossPromotionManager.h"

namespace ZBCrossPromotion::CrossPromotion {

namespace {

constexpr const char* LOG = "cross-promotion";
using Bucket = ZBCore::SaveData::BucketCrossPromotion;

// A missing or an empty name leaves the default in place, so a scene can override one location
// without naming the others.
void NameOr(std::string& name, const std::optional<std::string>& given) {
    if (given && !given->empty()) name = *given;
}

}  // namespace

void CrossPromotionDisplay::Initialise(IDelegate* del,
                                       CrossPromotionManager* crossPromotionManager) {
    std::function<IDelegate*()> getDelegate;
    // A null delegate leaves the function empty, which Delegate() then reports as null.
    if (del) getDelegate = [del] { return del; };
    Initialise(std::move(getDelegate), crossPromotionManager);
}

void CrossPromotionDisplay::Initialise(std::function<IDelegate*()> getDelegate,
                                       CrossPromotionManager* crossPromotionManager) {
    m_delegate = std::move(getDelegate);
    m_crossPromotionManager = crossPromotionManager;
    // The names are copied once here, so a delegate that appears or changes its answers later has
    // no effect on them until Initialise runs again.
    if (IDelegate* del = Delegate()) {
        NameOr(m_crossPromotionInterstitialLocation, del->GetCrossPromotionInterstitialLocation());
        NameOr(m_crossPromotionBootInterstitialLocation,
               del->GetCrossPromotionBootInterstitialLocation());
        NameOr(m_crossPromotionBannerLocation, del->GetCrossPromotionBannerLocation());
    }
}

bool CrossPromotionDisplay::Reachable() const {
    // Without a manager this counts as unreachable, so callers that pass this check may use the
    // manager.
    return m_crossPromotionManager && m_crossPromotionManager->Inputs().internetReachable();
}

CrossPromotionLocation* CrossPromotionDisplay::Location(const std::string& name) const {
    return m_crossPromotionManager ? m_crossPromotionManager->GetLocationSettings(name) : nullptr;
}

bool CrossPromotionDisplay::TryShowCrossPromotionAmbient(Engine::Transform* containerTransform) {
    IDelegate* del = Delegate();
    if (!del || !m_crossPromotionManager) return false;
    CrossPromotionLocation* location = Location(CrossPromotionTypes::AMBIENT);
    const Engine::TemplateRef prefab = del->GetPrefabCrossPromotionAmbient();
    if (!location || !location->CanShow() || prefab.empty()) return false;
    if (!m_hosts.showAmbient) {
        Platform::Log::Warning(LOG, "no ambient player to show location \"{}\"", location->Name());
        return false;
    }
    return m_hosts.showAmbient(prefab, containerTransform, *location, AMBIENT_ANALYTICS_LOCATION);
}

// Needs no delegate or template, since the player already exists in the scene and only has to be
// given the location.
bool CrossPromotionDisplay::TryShowCrossPromotionAmbient(Engine::Component* ambientBehaviour) {
    CrossPromotionLocation* location = Location(CrossPromotionTypes::AMBIENT);
    if (!location || !location->CanShow() || !ambientBehaviour) return false;
    if (!m_hosts.attachAmbient) {
        Platform::Log::Warning(LOG, "no ambient player to show location \"{}\"", location->Name());
        return false;
    }
    return m_hosts.attachAmbient(ambientBehaviour, *location, AMBIENT_ANALYTICS_LOCATION);
}

bool CrossPromotionDisplay::TryShowBootPromotionInterstitial(std::function<void()> onFinish) {
    IDelegate* del = Delegate();
    if (!del || del->GetPrefabCrossPromotionInterstitial().empty()) return false;
    if (!Reachable() || m_bootCrossPromoInterstititalRequested) return false;
    CrossPromotionLocation* boot = Location(m_crossPromotionBootInterstitialLocation);
    // Set after the reachability check, so an offline attempt can be repeated. From here on the
    // session's single attempt is spent, even if the location is missing or its boots gate
    // refuses.
    m_bootCrossPromoInterstititalRequested = true;
    if (!boot) return false;
    if (!boot->CanShow_BootsBetween()) return false;
    // The boot location supplies only the gate; the ads come from the interstitial location.
    // Without this check the method could return true although nothing can be opened.
    if (!Location(m_crossPromotionInterstitialLocation)) return false;
    ShowCrossPromotionInterstitial(std::move(onFinish), BOOT_ANALYTICS_LOCATION);
    return true;
}

void CrossPromotionDisplay::ShowCrossPromotionInterstitial(std::function<void()> onFinish,
                                                           const std::string& analitycsLocation) {
    IDelegate* del = Delegate();
    if (!del) return;
    const Engine::TemplateRef prefab = del->GetPrefabCrossPromotionInterstitial();
    CrossPromotionLocation* location = Location(m_crossPromotionInterstitialLocation);
    if (prefab.empty() || !location) return;
    if (!m_hosts.openInterstitial) {
        Platform::Log::Warning(LOG, "no pop-up player for location \"{}\"", location->Name());
        if (onFinish) onFinish();
        return;
    }
    // The time is stored only after the host has accepted the pop-up, so a refused one does not
    // start the cool-down.
    if (!m_hosts.openInterstitial(prefab, *location, analitycsLocation, std::move(onFinish)))
        return;
    if (auto* core = ZBCore::Ziroduzi::Core())
        core->SetLong(Bucket::INTERSTITIAL_SHOWN_TIMESTAMP,
                      m_crossPromotionManager->Inputs().epochSeconds());
}

bool CrossPromotionDisplay::CanShowCrossPromotionInterstitial() {
    if (!Reachable()) return false;
    CrossPromotionLocation* location = Location(m_crossPromotionInterstitialLocation);
    // The pacing check is asked only once CanShow has passed, so keep this order if either call
    // has effects of its own.
    return location && location->CanShow() && location->CanShow_AdsBetween();
}

// Call this after an interstitial from another source: it advances the counter behind the pacing
// between ads.
void CrossPromotionDisplay::OtherInsterstitialShown() {
    if (CrossPromotionLocation* location = Location(m_crossPromotionInterstitialLocation))
        location->IncreaseAdsBetweenCounter();
}

bool CrossPromotionDisplay::IsCrossPromotionCoolingDown() {
    CrossPromotionLocation* location = Location(m_crossPromotionInterstitialLocation);
    if (!location) return false;
    auto* core = ZBCore::Ziroduzi::Core();
    // With no stored time this is 0, so the elapsed time is the whole epoch time and an ordinary
    // cool-down is long over.
    const std::int64_t shown = core ? core->GetLong(Bucket::INTERSTITIAL_SHOWN_TIMESTAMP, 0) : 0;
    // A location can only have come from a manager, so the pointer needs no check here.
    const std::int64_t now = m_crossPromotionManager->Inputs().epochSeconds();
    // The parameter is in milliseconds and the times are in seconds. With a coolDown of 90000 and
    // a pop-up shown at 1000, the limit is 90: at 1090 it still cools down, at 1091 it does not.
    return location->GetIntParam("coolDown") / 1000 >= now - shown;
}

bool CrossPromotionDisplay::CanShowCrossPromotionBanner() {
    if (!Reachable()) return false;
    CrossPromotionLocation* location = Location(m_crossPromotionBannerLocation);
    if (!location) return false;
    if (location->CanShow() && location->CanShow_AdsBetween()) return true;
    // A refusal counts as a step towards the next banner, so asking has an effect: call this once
    // for each chance to show a banner, not repeatedly for the same one. Being offline or lacking
    // the location does not count.
    location->IncreaseAdsBetweenCounter();
    return false;
}

void CrossPromotionDisplay::ShowCrossPromotionBanner(std::function<void()> callback,
                                                     std::function<void()> failCallback) {
    // The previous banner goes first, even when the checks below then prevent a new one.
    BannerDestroy();
    IDelegate* del = Delegate();
    if (!del) return;
    const Engine::TemplateRef prefab = del->GetPrefabCrossPromotionBanner();
    CrossPromotionLocation* location = Location(m_crossPromotionBannerLocation);
    auto* core = ZBCore::Ziroduzi::Core();
    if (prefab.empty() || !location || !core || !core->GetCanvas()) return;
    if (!m_hosts.showBanner) {
        Platform::Log::Warning(LOG, "no banner player for location \"{}\"", location->Name());
        if (failCallback) failCallback();
        return;
    }
    // Keeps the host's answer, so BannerDestroy calls the host only for a banner that it accepted.
    m_bannerShown =
        m_hosts.showBanner(prefab, *location, std::move(callback), std::move(failCallback));
}

void CrossPromotionDisplay::BannerDestroy() {
    if (m_bannerShown && m_hosts.destroyBanner) m_hosts.destroyBanner();
    // Cleared on each call, so a second call in a row does not reach the host again.
    m_bannerShown = false;
}

}  // namespace ZBCrossPromotion::CrossPromotion
