#include "services/ads/AdSystemRewardVideos.h"

#include "platform/device/Log.h"
#include "settings/GameSettings.h"

namespace ZBAds {

void AdSystemRewardVideos::Initialise(AdsProviderBase* provider,
                                      ZBCore::Services::IXPromoManager* xPromo,
                                      DelegateSource del) {
    if (m_initialised) return;
    m_delegate = std::move(del);
    AdSystemBase::Initialise(provider, xPromo);
}

std::optional<std::vector<std::string>> AdSystemRewardVideos::GetWaterfallFromAdsPlacementProvider(
    const ZBGameSettings::AdPlacementProviderWaterfall& section) const {
    return section.reward;
}

bool AdSystemRewardVideos::CanShowRewardAd(const std::string&) const {
    return false;
}

void AdSystemRewardVideos::ShowRewardAdAd(const std::string& location,
                                          std::function<void(VideoResult)> onFinish) {
    m_currentAdLocation = location;
    Platform::Log::Info("Ads", "Rewarded video at \"{}\": nothing to show, failed at once",
                        location);
    if (onFinish) onFinish(VideoResult::Failed);
}

}  // namespace ZBAds
