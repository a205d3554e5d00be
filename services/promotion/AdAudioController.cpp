/*
 * Flips a promotion's sound state on a button press, swaps the two objects that picture it and
 * sends the new state out as an event.
 */
#include "services/promotion/AdAudioController.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/GameObject.h"
#include "services/promotion/XPromoDisplayDriverEvents.h"

namespace ZBXPromo::UI {

// The flag flips first, so the looks and the event carry the new state: it starts true, and the
// first press sends false.
void AdAudioController::ToggleAudio() {
    m_isAudioEnabled = !m_isAudioEnabled;
    if (auto* on = m_AudioOnGB.Get()) on->SetActive(m_isAudioEnabled);
    if (auto* off = m_AudioOffGB.Get()) off->SetActive(!m_isAudioEnabled);
    Events::XPromoDisplayDriverEvents::SendOnAudioButtonClickedEvent(m_isAudioEnabled);
}

void AdAudioController::RegisterType() {
    Engine::ComponentRegistry::Register<AdAudioController>(TYPE_NAME)
        .Field("m_AudioOnGB", &AdAudioController::m_AudioOnGB)
        .Field("m_AudioOffGB", &AdAudioController::m_AudioOffGB)
        .Method("ToggleAudio", &AdAudioController::ToggleAudio);
}

}  // namespace ZBXPromo::UI
