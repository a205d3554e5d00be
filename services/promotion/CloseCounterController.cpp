/*
 * Turns the press that follows the countdown into an exit event, and registers the component with
 * the timer parts it inherits.
 */
#include "services/promotion/CloseCounterController.h"

#include "platform/engine/ComponentRegistry.h"
#include "services/promotion/XPromoDisplayDriverEvents.h"

namespace ZBXPromo::UI {

void CloseCounterController::OnClickExit() {
    Events::XPromoDisplayDriverEvents::SendExitButtonPressedEvent();
}

void CloseCounterController::RegisterType() {
    // The fields are protected in BaseTimerCount, so their member pointers have to be formed
    // through this class.
    Engine::ComponentRegistry::Register<CloseCounterController>(TYPE_NAME)
        .Field("m_timerSprite", &CloseCounterController::m_timerSprite)
        .Field("m_timerText", &CloseCounterController::m_timerText)
        .Field("m_button", &CloseCounterController::m_button);
}

}  // namespace ZBXPromo::UI
