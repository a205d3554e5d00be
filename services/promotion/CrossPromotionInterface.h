#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/TemplateRef.h"
#include "services/promotion/CrossPromotionDisplay.h"

#include <optional>
#include <string>

namespace ZBCrossPromotion::CrossPromotion {

// Editor-set interface object of the location-based promotion display: the templates of the
// ambient player, the pop-up and the banner. It names no locations of its own, so the
// display's default names hold.
class CrossPromotionInterface : public Engine::Component, public CrossPromotionDisplay::IDelegate {
public:
    static constexpr const char* TYPE_NAME = "ZBCrossPromotion.CrossPromotionInterface";
    static void RegisterType();

    std::optional<std::string> GetCrossPromotionInterstitialLocation() const override {
        return std::nullopt;
    }
    std::optional<std::string> GetCrossPromotionBootInterstitialLocation() const override {
        return std::nullopt;
    }
    std::optional<std::string> GetCrossPromotionBannerLocation() const override {
        return std::nullopt;
    }
    Engine::TemplateRef GetPrefabCrossPromotionAmbient() const override {
        return m_prefabCrossPromotionAmbient;
    }
    Engine::TemplateRef GetPrefabCrossPromotionBanner() const override {
        return m_prefabCrossPromotionBanner;
    }
    Engine::TemplateRef GetPrefabCrossPromotionInterstitial() const override {
        return m_prefabCrossPromotionInterstitial;
    }

    Engine::TemplateRef m_prefabCrossPromotionAmbient;
    Engine::TemplateRef m_prefabCrossPromotionInterstitial;
    Engine::TemplateRef m_prefabCrossPromotionBanner;
};

}  // namespace ZBCrossPromotion::CrossPromotion
