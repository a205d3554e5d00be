#pragma once

#include "core/Services/IPromotion.h"

namespace ZBCrossPromotion::CrossPromotion {

// The location-based promotions. The promotion list is not fetched yet: no
// location has anything to show.
class CrossPromotionManager final : public ZBCore::Services::ICrossPromotionManager {
public:
    void Initialise() {}
};

}  // namespace ZBCrossPromotion::CrossPromotion
