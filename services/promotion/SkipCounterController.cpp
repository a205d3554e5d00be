/*
 * Sends the skip event when the counter's button is pressed, and registers the component.
 */
#include "services/promotion/SkipCounterController.h"

#include "platform/engine/ComponentRegistry.h"
#include "services/promotion/XPromoDisplayDriverEvents.h"

namespace ZBXPromo::UI {

void SkipCounterController::OnClickExit() {
    Events::XPromoDisplayDriverEvents::SendSkipButtonPressedEvent();
}

// The three fields come from the base class and are registered here under this type's name.
void SkipCounterController::RegisterType() {
    Engine::ComponentRegistry::Register<SkipCounterController>(TYPE_NAME)
        .Field("m_timerSprite", &SkipCounterController::m_timerSprite)
        .Field("m_timerText", &SkipCounterController::m_timerText)
        .Field("m_button", &SkipCounterController::m_button);
}

}  // namespace ZBXPromo::UI
