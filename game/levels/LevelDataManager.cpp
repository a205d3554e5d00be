#include "game/levels/LevelDataManager.h"

#include "platform/engine/ComponentRegistry.h"

void LevelDataManager::RegisterType() {
    Engine::ComponentRegistry::Register<LevelDataManager>(TYPE_NAME);
}

std::vector<const GameRequests::Level*> LevelDataManager::GetLevels() const {
    std::vector<const GameRequests::Level*> levels;
    for (const auto& asset : m_levels)
        if (asset) levels.push_back(&asset->level);
    return levels;
}
