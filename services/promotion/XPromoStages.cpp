#include "services/promotion/XPromoStages.h"

#include "services/promotion/AdAudioController.h"
#include "services/promotion/CloseCounterController.h"
#include "services/promotion/DisplayDriverManager.h"
#include "services/promotion/InfoButtonController.h"
#include "services/promotion/SkipCounterController.h"
#include "services/promotion/XPromoImageState.h"
#include "services/promotion/XPromoVideoState.h"

namespace ZBXPromo::UI {

namespace {

template <class Stage>
std::unique_ptr<XPromoState> Make(const DisplayDriverManager::StageSpec& s) {
    return std::make_unique<Stage>(s.url, s.skipTimer, s.closeTimer, s.timerDuration, false, false,
                                   s.clickUrl, s.campaignID, s.creativeID);
}

}  // namespace

void RegisterPromotionStageTypes() {
    SkipCounterController::RegisterType();
    CloseCounterController::RegisterType();
    AdAudioController::RegisterType();
    InfoButtonController::RegisterType();
}

void InstallPromotionStages() {
    using Kind = DisplayDriverManager::StageKind;
    DisplayDriverManager::SetStageFactory(Kind::IMAGE, &Make<XPromoImageState>);
    DisplayDriverManager::SetStageFactory(Kind::VIDEO, &Make<XPromoVideoState>);
}

}  // namespace ZBXPromo::UI
