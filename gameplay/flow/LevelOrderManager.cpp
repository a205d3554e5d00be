/*
 * Obtains the level source once in Init and passes lookups of scenes, sizes and ids on to it.
 * Before Init, or when the game gives no source, lookups answer with an empty list, zero or an
 * empty string, so callers need no null check.
 */
#include "gameplay/flow/LevelOrderManager.h"

#include "core/Debugger.h"
#include "core/SharedSystems.h"
#include "gameplay/common/GameBinding.h"

#include <fmt/format.h>

namespace ZBGameplay {

void LevelOrderManager::Init() {
    const auto& make = GameBinding::Get().makeLevelData;
    m_levelData = make ? make() : nullptr;
    if (!m_levelData) {
        ZBCore::Debugger::Warning("LevelOrderManager: the game gives no level source; no levels",
                                  SharedSystems::GAME_CORE);
        return;
    }
    m_levelData->SetOrder(m_order);
}

std::vector<std::string> LevelOrderManager::GetScenes(int level, int stage) {
    return m_levelData ? m_levelData->GetScenesInternal(level, stage) : std::vector<std::string>{};
}

int LevelOrderManager::GetLevelSize(int level) {
    return m_levelData ? m_levelData->GetLevelSizeInternal(level) : 0;
}

std::string LevelOrderManager::GetUniqueId(int level, int stage) {
    return m_levelData ? m_levelData->GetUniqueIdInternal(level, stage) : std::string();
}

std::string LevelOrderManager::GetSenarioKey(int level, int stage) {
    // Level 3, stage 1 gives "l3s1"; the letters keep 1, 12 and 11, 2 apart.
    return fmt::format("l{}s{}", level, stage);
}

}  // namespace ZBGameplay
