#include "settings/GameSettingsManager.h"

namespace ZBGameSettings {

void GameSettingsManager::Initialise(Engine::Ref<GameSettingsInterface> del) {
    m_delegate = std::move(del);
    if (m_delegate) m_gameSettings = m_delegate->GetGameSettings();
    if (!m_gameSettings) m_gameSettings = std::make_shared<GameSettings>();
}

}  // namespace ZBGameSettings
