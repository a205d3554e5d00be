#include "settings/GameSettingsManager.h"

namespace ZBGameSettings {

void GameSettingsManager::Initialise(Engine::Ref<GameSettingsInterface> del) {
    m_delegate = std::move(del);
    m_gameSettings = std::make_shared<GameSettings>();
}

}  // namespace ZBGameSettings
