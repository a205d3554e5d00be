#include "settings/GameSettingsManager.h"

#include "platform/engine/ComponentRegistry.h"

namespace ZBGameSettings {

void GameSettingsInterface::RegisterType() {
    Engine::ComponentRegistry::Register<GameSettingsInterface>(TYPE_NAME);
}

void GameSettingsManager::Initialise(Engine::Ref<GameSettingsInterface> del) {
    m_delegate = std::move(del);
    m_gameSettings = std::make_shared<GameSettings>();
}

}  // namespace ZBGameSettings
