/*
 * Owns the three ad systems and the providers they draw on, and forwards the game's calls to them.
 * For each system, Initialise takes its waterfall, has a checker pick a provider name, turns that
 * name into a provider and only then initialises the system with it, or with null if there is
 * none. A provider is created once per name and shared between systems; m_providers lists those
 * set up, for ticks, pauses, enabling and consent. Calls made before Initialise are answered or
 * dropped on the spot.
 */
#include "services/ads/AdsManager.h"

#include "platform/device/Log.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Time.h"
#include "services/ads/AdSystemBase.h"
#include "services/ads/AdsProviderChecker.h"
#include "services/ads/AdsProviderRegistry.h"
#include "services/gdpr/GDPREvents.h"
#include "services/market/MarketEvents.h"

#include <algorithm>

namespace ZBAds {

void AdsManager::Initialise(Engine::Ref<AdsInterface> rvDel, Engine::Ref<AdsInterface> intDel,
                            ZBCore::Services::IXPromoManager* xPromoManager) {
    // The interstitial system doubles as the mark that Initialise has run; a second call would
    // replace systems that are already in use.
    if (m_intsSystem) return;
    m_rvDelegate = std::move(rvDel);
    m_intDelegate = std::move(intDel);
    m_xPromoManager = xPromoManager;

    m_intsSystem = std::make_unique<AdSystemInterstitials>();
    m_rvsSystem = std::make_unique<AdSystemRewardVideos>();
    m_bannersSystem = std::make_unique<AdSystemBanners>();
    // Plain pointers for the loops over all systems; the unique_ptr members own them.
    m_adSystems = {m_intsSystem.get(), m_rvsSystem.get(), m_bannersSystem.get()};

    // The Refs see the interface object go with its scene.
    Engine::Ref<AdsInterface> intRef = m_intDelegate;
    Engine::Ref<AdsInterface> rvRef = m_rvDelegate;
    // The receiver may run during this call or later, so a system can exist for a time without
    // being initialised.
    GetAdSystemProvider(*m_intsSystem, [this, intRef](AdsProviderBase* provider) {
        m_intsSystem->Initialise(
            provider, m_xPromoManager,
            [intRef]() -> AdSystemInterstitials::IDelegate* { return intRef.Get(); });
    });
    GetAdSystemProvider(*m_rvsSystem, [this, rvRef](AdsProviderBase* provider) {
        m_rvsSystem->Initialise(
            provider, m_xPromoManager,
            [rvRef]() -> AdSystemRewardVideos::IDelegate* { return rvRef.Get(); });
    });
    GetAdSystemProvider(*m_bannersSystem, [this](AdsProviderBase* provider) {
        m_bannersSystem->Initialise(provider, m_xPromoManager);
    });

    ZBGDPR::GDPREvents::GDPRCanTrackEvent.Subscribe(this, &AdsManager::SetConsent);
    // A second manager would tick the providers twice and answer every notice twice.
    Engine::SceneManager::sceneLoaded().Subscribe(*this, [](Engine::Scene scene,
                                                            Engine::LoadSceneMode) {
        // A wrong count, zero included, is only logged; no manager is removed.
        const std::size_t managers = Engine::GameObject::FindObjectsOfType<AdsManager>(true).size();
        if (managers != 1)
            Platform::Log::Error("Ads", "{} ads managers after loading scene \"{}\"", managers,
                                 scene.name());
    });
    ZBMarket::MarketEvents::ProductsFetched.Subscribe(this,
                                                      &AdsManager::HandleProductsStateUpdated);
    ZBMarket::MarketEvents::InventoryFetched.Subscribe(this,
                                                       &AdsManager::HandleProductsStateUpdated);
}

// These events were given a plain pointer to this manager, so each removal names the same event
// and method as its subscription in Initialise.
void AdsManager::OnDestroy() {
    ZBMarket::MarketEvents::ProductsFetched.Unsubscribe(this,
                                                        &AdsManager::HandleProductsStateUpdated);
    ZBMarket::MarketEvents::InventoryFetched.Unsubscribe(this,
                                                         &AdsManager::HandleProductsStateUpdated);
    // The manager lives as long as the process; a test's may not, and must not be called.
    ZBGDPR::GDPREvents::GDPRCanTrackEvent.Unsubscribe(this, &AdsManager::SetConsent);
}

void AdsManager::GetAdSystemProvider(AdSystemBase& system,
                                     const std::function<void(AdsProviderBase*)>& receiver) {
    const auto waterfall = system.GetProvidersWaterfall();
    if (!waterfall || waterfall->empty()) {
        // The system is still initialised, without a provider, so its promotions can work.
        receiver(nullptr);
        return;
    }
    auto checker = std::make_shared<AdsProviderChecker>();
    // The receiver is captured by copy, since the reference may point to a temporary that is gone
    // by the time the checker answers.
    checker->GetAvailableProvider(*waterfall,
                                  [this, receiver](const std::optional<std::string>& name) {
                                      receiver(ClassifyProvider(name));
                                  });
}

AdsProviderBase* AdsManager::ClassifyProvider(const std::optional<std::string>& name) {
    if (!name) return nullptr;
    // Looked up first so that two systems choosing the same name share one provider, and Init is
    // not run on it again.
    const auto found = m_providerTable.find(*name);
    if (found != m_providerTable.end()) return found->second.get();
    const AdsProviderRegistry::Entry* entry = AdsProviderRegistry::Find(*name);
    // An unknown name or a failed creation is not remembered, so the next request for that name
    // tries again.
    if (!entry || !entry->create) return nullptr;
    std::unique_ptr<AdsProviderBase> made = entry->create();
    if (!made) return nullptr;
    // Taken before ownership moves into the table. The object itself does not move, so the pointer
    // stays good for as long as the table keeps the entry.
    AdsProviderBase* provider = made.get();
    m_providerTable.emplace(*name, std::move(made));
    // Runs after the table entry exists, so a lookup of the same name during Init would find this
    // provider instead of making a second.
    InitializeProvider(provider);
    return provider;
}

void AdsManager::InitializeProvider(AdsProviderBase* provider) {
    // A provider listed twice would get each tick, pause and consent notice twice.
    if (std::find(m_providers.begin(), m_providers.end(), provider) == m_providers.end())
        m_providers.push_back(provider);
    provider->Init(&gameObject());
}

void AdsManager::CoreInitialisationCompleted() {
    // Before Initialise the list is empty and nothing happens; the other loops over systems behave
    // the same way.
    for (AdSystemBase* system : m_adSystems)
        system->CoreInitialisationCompleted();
}

void AdsManager::DoOnApplicationPause(bool isPaused) {
    for (AdsProviderBase* provider : m_providers)
        provider->OnPause(isPaused);
}

bool AdsManager::CanShowIntersitial(const std::string& location) {
    return m_intsSystem && m_intsSystem->CanShowIntersitial(location);
}

void AdsManager::TryToShowInterstitial(const std::string& location,
                                       std::function<void()> onFinish) {
    if (m_intsSystem) {
        m_intsSystem->TryToShowInterstitial(location, std::move(onFinish));
        return;
    }
    // Before Initialise nothing can show: the caller must not wait.
    if (onFinish) onFinish();
}

bool AdsManager::CanShowRewardAd(const std::string& location) {
    return m_rvsSystem && m_rvsSystem->CanShowRewardAd(location);
}

void AdsManager::ShowRewardAdAd(const std::string& location,
                                std::function<void(VideoResult)> onFinish) {
    if (m_rvsSystem) {
        m_rvsSystem->ShowRewardAd(location, std::move(onFinish));
        return;
    }
    // As with interstitials, the caller is answered inside the call, here with a failure, so that
    // it is not left waiting for a reward.
    if (onFinish) onFinish(Failed);
}

void AdsManager::EnableBannerAds(bool enabled) {
    // Banner calls made before the system exists are dropped, not kept for later.
    if (m_bannersSystem) m_bannersSystem->EnableBannerAds(enabled);
}

void AdsManager::SetBannerSize(BannerSize size) {
    if (m_bannersSystem) m_bannersSystem->SetBannerSize(size);
}

void AdsManager::SetBannerPosition(BannerPosition position) {
    if (m_bannersSystem) m_bannersSystem->SetBannerPosition(position);
}

bool AdsManager::IsAdShowing() const {
    // The state belongs to the base class and covers all formats, so this works without any system
    // having been created.
    return AdSystemBase::IsAdShowing();
}

void AdsManager::SetConsent(bool canTrack) {
    // Goes to the providers directly instead of through the systems, so one that serves several
    // formats is told once.
    for (AdsProviderBase* provider : m_providers) {
        try {
            provider->SetConsent(canTrack);
        } catch (...) {
            // One provider's SDK failing must not keep the consent from the others.
        }
    }
}

void AdsManager::HandleProductsStateUpdated() {
    for (AdSystemBase* system : m_adSystems)
        system->ProductsStateUpdated();
}

// Reaches the systems only; the providers go on receiving ticks and pause notices.
void AdsManager::SetAdsEnabled(bool enabled) {
    for (AdSystemBase* system : m_adSystems)
        system->SetAdsEnabled(enabled);
}

void AdsManager::OnEnable() {
    for (AdsProviderBase* provider : m_providers)
        provider->OnEnabled();
}

void AdsManager::OnDisable() {
    for (AdsProviderBase* provider : m_providers)
        provider->OnDisabled();
}

void AdsManager::OnUpdate() {
    // Unscaled time keeps provider timers running while the game's time scale is zero, as in a
    // paused game.
    const float elapsed = Engine::Time::unscaledDeltaTime();
    for (AdsProviderBase* provider : m_providers)
        provider->Tick(elapsed);
}

}  // namespace ZBAds
