/*
 * Connects the display driver to the concrete stages. One function registers the component types
 * of the stage buttons, the other gives the driver a factory for each of the page, image and video
 * kinds; neither calls the other. Each factory turns a stage specification into a new stage that
 * the caller owns.
 */
#include "services/promotion/XPromoStages.h"

#include "services/promotion/AdAudioController.h"
#include "services/promotion/CloseCounterController.h"
#include "services/promotion/DisplayDriverManager.h"
#include "services/promotion/InfoButtonController.h"
#include "services/promotion/SkipCounterController.h"
#include "services/promotion/XPromoHTMLState.h"
#include "services/promotion/XPromoImageState.h"
#include "services/promotion/XPromoVideoState.h"

namespace ZBXPromo::UI {

namespace {

// A page has its own call to action; a picture or a clip gets the packaged one.
template <class Stage, bool HAS_CTA = false>
std::unique_ptr<XPromoState> MakeStage(const DisplayDriverManager::StageSpec& s) {
    // Timers are passed on in milliseconds, since the stage's constructor converts them to
    // seconds. The literal false is the portrait flag, which the specification does not set here.
    return std::make_unique<Stage>(s.url, s.skipTimer, s.closeTimer, s.timerDuration, false,
                                   HAS_CTA, s.clickUrl, s.campaignID, s.creativeID);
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
    DisplayDriverManager::SetStageFactory(
        Kind::HTML, [](const auto& s) { return MakeStage<XPromoHTMLState, true>(s); });
    DisplayDriverManager::SetStageFactory(
        Kind::IMAGE, [](const auto& s) { return MakeStage<XPromoImageState>(s); });
    DisplayDriverManager::SetStageFactory(
        Kind::VIDEO, [](const auto& s) { return MakeStage<XPromoVideoState>(s); });
}

}  // namespace ZBXPromo::UI
