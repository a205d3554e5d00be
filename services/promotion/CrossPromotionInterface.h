#pragma once

#include "platform/engine/Component.h"

namespace ZBCrossPromotion::CrossPromotion {

// Editor-set interface object of the location-based promotion display.
class CrossPromotionInterface : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "ZBCrossPromotion.CrossPromotionInterface";
    static void RegisterType();
};

}  // namespace ZBCrossPromotion::CrossPromotion
