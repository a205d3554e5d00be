#pragma once

#include "services/promotion/CrossPromotionDisplay.h"

namespace ZBCrossPromotion::UI {

// The display's players: the ambient template built under its container, the pop-up opened
// over the core canvas, the banner built under the core canvas (one at a time). Each hands the
// copy's component its location; a template without the component is removed again and the
// promotion refused (logged).
class CrossPromotionHosts {
public:
    static ZBCrossPromotion::CrossPromotion::CrossPromotionDisplay::Hosts Make();
    // The player, ambient, banner and pop-up component types (for templates).
    static void RegisterTypes();
};

}  // namespace ZBCrossPromotion::UI
