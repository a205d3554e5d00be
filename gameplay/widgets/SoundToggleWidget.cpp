/*
 * Draws the switch from the audio service's music state on each refresh and keeps no copy of its
 * own. A press writes the new state to the service first, then redraws from it.
 */
#include "gameplay/widgets/SoundToggleWidget.h"

#include "core/Ziroduzi/AudioAccess.h"
#include "platform/engine/GameObject.h"

namespace ZBGameplay {

void SoundToggleWidget::Refresh() {
    auto* audio = ZBCore::Ziroduzi::Audio();
    // With no audio service the switch shows as off.
    const bool on = audio && audio->MusicEnabled();
    if (Engine::GameObject* object = m_on.Get()) object->SetActive(on);
    if (Engine::GameObject* object = m_off.Get()) object->SetActive(!on);
}

void SoundToggleWidget::OnMusicTooglePressed() {
    if (auto* audio = ZBCore::Ziroduzi::Audio()) {
        const bool enabled = !audio->MusicEnabled();
        audio->SetMusicEnabled(enabled);
        audio->SetSFXEnabled(enabled);
    }
    Refresh();
}

}  // namespace ZBGameplay
