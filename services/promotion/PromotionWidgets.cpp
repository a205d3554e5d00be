// The small components of the image and video stages' buttons, and their registrations.
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/UIFieldCodecs.h"
#include "services/promotion/AdAudioController.h"
#include "services/promotion/CloseCounterController.h"
#include "services/promotion/InfoButtonController.h"
#include "services/promotion/SkipCounterController.h"
#include "services/promotion/XPromoDisplayDriverEvents.h"

namespace ZBXPromo::UI {

using Events::XPromoDisplayDriverEvents;

// Only raises the event; skipping the stage is up to whoever listens.
void SkipCounterController::OnClickExit() {
    XPromoDisplayDriverEvents::SendSkipButtonPressedEvent();
}

// Raises the exit event where the skip counter raises the skip event.
void CloseCounterController::OnClickExit() {
    XPromoDisplayDriverEvents::SendExitButtonPressedEvent();
}

// The flag flips first, so the icons and the event carry the new state: from on, a press hides the
// on object, shows the off object and sends false.
void AdAudioController::ToggleAudio() {
    m_isAudioEnabled = !m_isAudioEnabled;
    // Either object may be missing; the event is still sent.
    if (auto* on = m_AudioOnGB.Get()) on->SetActive(m_isAudioEnabled);
    if (auto* off = m_AudioOffGB.Get()) off->SetActive(!m_isAudioEnabled);
    XPromoDisplayDriverEvents::SendOnAudioButtonClickedEvent(m_isAudioEnabled);
}

// The panel follows the flag: the first press, from false, shows it and the second hides it.
void InfoButtonController::OpenPolicy() {
    m_policyIsEnabled = !m_policyIsEnabled;
    if (auto* panel = m_policyObject.Get()) panel->SetActive(m_policyIsEnabled);
}

void SkipCounterController::RegisterType() {
    Engine::ComponentRegistry::Register<SkipCounterController>(TYPE_NAME)
        .Field("m_timerSprite", &SkipCounterController::m_timerSprite)
        .Field("m_timerText", &SkipCounterController::m_timerText)
        .Field("m_button", &SkipCounterController::m_button);
}

// Same three field names as the skip counter, registered under a separate type name.
void CloseCounterController::RegisterType() {
    Engine::ComponentRegistry::Register<CloseCounterController>(TYPE_NAME)
        .Field("m_timerSprite", &CloseCounterController::m_timerSprite)
        .Field("m_timerText", &CloseCounterController::m_timerText)
        .Field("m_button", &CloseCounterController::m_button);
}

void AdAudioController::RegisterType() {
    Engine::ComponentRegistry::Register<AdAudioController>(TYPE_NAME)
        .Field("m_AudioOnGB", &AdAudioController::m_AudioOnGB)
        .Field("m_AudioOffGB", &AdAudioController::m_AudioOffGB)
        .Method("ToggleAudio", &AdAudioController::ToggleAudio);
}

// Two names lead to the one method, so a press bound to either toggles the panel; binding both to
// one press would toggle it twice and leave it unchanged.
void InfoButtonController::RegisterType() {
    Engine::ComponentRegistry::Register<InfoButtonController>(TYPE_NAME)
        .Field("m_policyObject", &InfoButtonController::m_policyObject)
        .Field("m_policyClickButton", &InfoButtonController::m_policyClickButton)
        .Method("OnPolicy", &InfoButtonController::OpenPolicy)
        .Method("OpenPolicy", &InfoButtonController::OpenPolicy);
}

}  // namespace ZBXPromo::UI
