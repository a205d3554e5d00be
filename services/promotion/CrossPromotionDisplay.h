#pragma once

#include "core/Services/IPromotion.h"
#include "platform/engine/Ref.h"
#include "services/promotion/CrossPromotionInterface.h"
#include "services/promotion/CrossPromotionManager.h"

namespace ZBCrossPromotion::CrossPromotion {

// Shows the location-based promotions; with nothing to show, every attempt answers false.
class CrossPromotionDisplay final : public ZBCore::Services::ICrossPromotionDisplay {
public:
    void Initialise(Engine::Ref<CrossPromotionInterface> del,
                    CrossPromotionManager* crossPromotionManager) {
        m_delegate = std::move(del);
        m_crossPromotionManager = crossPromotionManager;
    }

    bool TryShowCrossPromotionAmbient(Engine::Transform*) override { return false; }
    bool TryShowCrossPromotionAmbient(Engine::Component*) override { return false; }
    bool TryShowBootPromotionInterstitial(std::function<void()>) override { return false; }

private:
    Engine::Ref<CrossPromotionInterface> m_delegate;
    CrossPromotionManager* m_crossPromotionManager = nullptr;
};

}  // namespace ZBCrossPromotion::CrossPromotion
