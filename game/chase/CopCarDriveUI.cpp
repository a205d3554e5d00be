/*
 * Turns the accelerate button's press and release into chase events and times the haptic pulses
 * while it is held.
 */
#include "game/chase/CopCarDriveUI.h"

#include "core/Zembra.h"
#include "game/flow/GameplayEvents.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Time.h"

void CopCarDriveUI::RegisterType() {
    Engine::ComponentRegistry::Register<CopCarDriveUI>(TYPE_NAME)
        .Method("Button_OnAccelerateDown", &CopCarDriveUI::Button_OnAccelerateDown)
        .Method("Button_OnAccelerateUp", &CopCarDriveUI::Button_OnAccelerateUp);
}

void CopCarDriveUI::OnUpdate() {
    if (!m_acceleratorDown) return;
    m_hapticsTimer += Engine::Time::deltaTime();
    if (m_hapticsTimer >= HAPTICS_FREQUENCY) {
        // Subtracting keeps the overshoot, so a pulse fired at 0.36 s leaves 0.01 s towards the
        // next. One frame gives one pulse at most.
        m_hapticsTimer -= HAPTICS_FREQUENCY;
        Zembra::TriggerHaptics(ZBHaptics::HapticsManager::LIGHT);
    }
}

// The chase keeps what it was last told; a hidden panel just lets go.
void CopCarDriveUI::OnDisable() {
    m_acceleratorDown = false;
}

void CopCarDriveUI::Button_OnAccelerateDown() {
    m_acceleratorDown = true;
    // The first pulse comes a full interval after the press.
    m_hapticsTimer = 0.0f;
    GameplayEvents::SendAcceleratorIsDownEvent(true);
}

void CopCarDriveUI::Button_OnAccelerateUp() {
    m_acceleratorDown = false;
    GameplayEvents::SendAcceleratorIsDownEvent(false);
}
