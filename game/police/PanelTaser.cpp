/*
 * Forwards the shoot button to the game as a taser-fired event, and runs a first-use hint whose
 * saved flag keeps it from showing again.
 */
#include "game/police/PanelTaser.h"

#include "core/Zembra.h"
#include "game/flow/GameplayEvents.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/input/Input.h"

void PanelTaser::RegisterType() {
    Engine::ComponentRegistry::Register<PanelTaser>(TYPE_NAME)
        .Field("m_ftue", &PanelTaser::m_ftue)
        .Method("Button_Shoot", &PanelTaser::Button_Shoot);
}

void PanelTaser::OnCreate() {
    if (Zembra::GetBool(TASER_FTUE_SHOWN, false)) return;
    if (Engine::GameObject* hint = m_ftue.Get()) hint->SetActive(true);
    m_ftueActive = true;
}

void PanelTaser::OnUpdate() {
    // The flag, not the hint object, decides here, so a panel with no hint assigned still saves
    // the first press.
    if (!m_ftueActive || !Engine::Input::GetMouseButtonDown(0)) return;
    if (Engine::GameObject* hint = m_ftue.Get()) hint->SetActive(false);
    m_ftueActive = false;
    Zembra::SetBool(TASER_FTUE_SHOWN, true);
}

void PanelTaser::Button_Shoot() {
    GameplayEvents::SendTaserFiredEvent();
}
