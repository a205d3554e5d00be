#include "services/ads/AdSystemBase.h"

#include "core/Ziroduzi.h"
#include "settings/GameSettings.h"

namespace ZBAds {

void AdSystemBase::Initialise(AdsProviderBase* provider) {
    m_adsProvider = provider;
    m_initialised = true;
    if (m_adsProvider) DealProviderAd();
}

void AdSystemBase::Initialise(AdsProviderBase* provider, ZBCore::Services::IXPromoManager* xPromo) {
    m_xPromoManager = xPromo;
    Initialise(provider);
}

std::optional<std::vector<std::string>> AdSystemBase::GetProvidersWaterfall() const {
    auto* access = ZBCore::Ziroduzi::GameSettings();
    const auto settings = access ? access->GetGameSettings() : nullptr;
    if (!settings) return std::nullopt;
    const auto* section =
        ZBGameSettings::GameSettingsExtensions::GetAdPlacementProviderWaterfallSettings(*settings);
    if (!section) return std::nullopt;
    return GetWaterfallFromAdsPlacementProvider(*section);
}

}  // namespace ZBAds
