/*
 * Provides an ads manager that shows no ads itself: an interstitial request finishes at once and a
 * rewarded one reports Failed, both before the call returns. RegisterLayer fills two
 * ServiceFactories entries for it. The first adds the component to an object, the second then
 * hands it its delegates and promotion manager.
 */
#include "ads/AdsManager.h"

#include "ads/AdSystemBase.h"
#include "ads/AdsLayer.h"
#include "core/ServiceFactories.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/GameObject.h"

namespace ZBAds {

void AdsInterface::RegisterType() {
    Engine::ComponentRegistry::Register<AdsInterface>(TYPE_NAME)
        .Field("m_rewardAdBlocker", &AdsInterface::m_rewardAdBlocker)
        .Field("m_interstitialClear", &AdsInterface::m_interstitialClear);
}

void AdsManager::RegisterType() {
    Engine::ComponentRegistry::Register<AdsManager>(TYPE_NAME);
}

void AdsManager::Initialise(Engine::Ref<AdsInterface> rvDel, Engine::Ref<AdsInterface> intDel,
                            ZBCore::Services::IXPromoManager* xPromoManager) {
    m_rvDelegate = std::move(rvDel);
    m_intDelegate = std::move(intDel);
    m_xPromoManager = xPromoManager;
}

void AdsManager::TryToShowInterstitial(const std::string&, std::function<void()> onFinish) {
    if (onFinish) onFinish();
}

void AdsManager::ShowRewardAdAd(const std::string&, std::function<void(VideoResult)> onFinish) {
    if (onFinish) onFinish(Failed);
}

bool AdsManager::IsAdShowing() const {
    // The flag lives in AdSystemBase; neither show method above changes it.
    return AdSystemBase::s_isAdShowing;
}

namespace {
void RegisterTypes() {
    AdsInterface::RegisterType();
    AdsManager::RegisterType();
}
}  // namespace

void RegisterLayer() {
    // A static initialiser runs once, so a repeated call refills the factories but does not add
    // the types again.
    static const bool s_types =
        (Engine::ComponentRegistry::AddStaticRegistration(&RegisterTypes), true);
    (void)s_types;

    auto& f = ZBCore::ServiceFactories::Get();
    f.addAdsManager = [](Engine::GameObject& object) -> ZBCore::Services::IAdsManager* {
        return object.AddComponent<AdsManager>();
    };
    f.initialiseAdsManager = [](ZBCore::Services::IAdsManager& manager, Engine::Component* del,
                                ZBCore::Services::IXPromoManager* xPromoManager) {
        auto* ads = dynamic_cast<AdsManager*>(&manager);
        if (!ads) return;
        // One object serves as both rewarded and interstitial delegate; a null del, or one of
        // another type, casts to null for both.
        Engine::Ref<AdsInterface> adsInterface(dynamic_cast<AdsInterface*>(del));
        ads->Initialise(adsInterface, adsInterface, xPromoManager);
    };
}

}  // namespace ZBAds
