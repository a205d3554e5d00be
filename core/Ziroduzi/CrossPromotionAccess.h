/*
 * Offers cross-promotion display calls through one small object built from two service pointers.
 * Both are borrowed: nothing here deletes them, so the services must outlive their use through
 * this class.
 */
#pragma once

#include "core/Ziroduzi.h"
#include "core/Services/IPromotion.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

namespace ZBCore {

class Ziroduzi::CrossPromotionAccess {
public:
    CrossPromotionAccess(Services::ICrossPromotionManager* crossPromotionManager,
                         Services::ICrossPromotionDisplay* crossPromotionDisplay)
        : m_crossPromotionDisplay(crossPromotionDisplay),
          m_crossPromotionManager(crossPromotionManager) {}

    bool TryShowCrossPromotionAmbient(Engine::Transform* containerTransform);
    bool TryShowCrossPromotionAmbient(Engine::Component* ambientBehaviour);
    // The boot promotion, with no finished callback.
    bool TryShowCrossPromotionBootInterstitial();

private:
    // Members are initialised in declaration order, so the constructor's list follows this order
    // although its parameters come the other way round.
    Services::ICrossPromotionDisplay* m_crossPromotionDisplay;
    Services::ICrossPromotionManager* m_crossPromotionManager;
};

}  // namespace ZBCore
