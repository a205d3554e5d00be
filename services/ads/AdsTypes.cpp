/*
 * Connects the advertising components to the engine's component registry and to the start-up hooks
 * of the service layer. RegisterAdsTypes hands RegisterNow to the registry, puts the mediation
 * provider in the provider registry, and fills two factory slots: one adds the ads manager to an
 * object, the other initialises it.
 */
#include "services/ads/AdsTypes.h"

#include "core/ServiceFactories.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/GameObject.h"
#include "services/ads/AdsManager.h"
#include "services/ads/AdsProviderMoPub.h"
#include "services/ads/ClearInterstitialPopUp.h"
#include "services/ads/RewardAdBlocker.h"

namespace ZBAds {

void AdsInterface::RegisterType() {
    Engine::ComponentRegistry::Register<AdsInterface>(TYPE_NAME)
        .Field("m_rewardAdBlocker", &AdsInterface::m_rewardAdBlocker)
        .Field("m_interstitialClear", &AdsInterface::m_interstitialClear);
}

void AdsManager::RegisterType() {
    Engine::ComponentRegistry::Register<AdsManager>(TYPE_NAME);
}

void ClearInterstitialPopUp::RegisterType() {
    Engine::ComponentRegistry::Register<ClearInterstitialPopUp>(TYPE_NAME).Method(
        "OnClosePressed", &ClearInterstitialPopUp::OnClosePressed);
}

void RewardAdBlocker::RegisterType() {
    Engine::ComponentRegistry::Register<RewardAdBlocker>(TYPE_NAME);
}

namespace {
void RegisterNow() {
    AdsInterface::RegisterType();
    AdsManager::RegisterType();
    ClearInterstitialPopUp::RegisterType();
    RewardAdBlocker::RegisterType();
}
}  // namespace

void RegisterAdsTypes() {
    Engine::ComponentRegistry::AddStaticRegistration(&RegisterNow);
    AdsProviderMoPub::Register();

    auto& f = ZBCore::ServiceFactories::Get();
    f.addAdsManager = [](Engine::GameObject& object) -> ZBCore::Services::IAdsManager* {
        return object.AddComponent<AdsManager>();
    };
    // The factory's signature names only general types, so the concrete ones are recovered by
    // cast. A manager of another type ends the call with nothing initialised, while a del that is
    // null or no AdsInterface becomes a null pointer and Initialise still runs.
    f.initialiseAdsManager = [](ZBCore::Services::IAdsManager& manager, Engine::Component* del,
                                ZBCore::Services::IXPromoManager* xPromoManager) {
        auto* ads = dynamic_cast<AdsManager*>(&manager);
        if (!ads) return;
        Engine::Ref<AdsInterface> adsInterface(dynamic_cast<AdsInterface*>(del));
        // One interface object fills both of the first two parameters.
        ads->Initialise(adsInterface, adsInterface, xPromoManager);
    };
}

}  // namespace ZBAds
