#include "services/ads/AdsManager.h"

#include "platform/engine/GameObject.h"
#include "services/ads/AdSystemBase.h"

namespace ZBAds {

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
    return AdSystemBase::s_isAdShowing;
}

}  // namespace ZBAds
