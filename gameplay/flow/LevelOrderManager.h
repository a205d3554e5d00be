#pragma once

#include "core/Utils/MonoSingleton.h"
#include "gameplay/flow/ILevelData.h"

#include <memory>
#include <string>
#include <vector>

namespace ZBGameplay {

// Fronts the game's level source and makes the scenario keys the scene
// handler groups scenes under. The source comes from the game (the binding
// point's makeLevelData) and is told the editor-set order; without one every
// lookup finds no levels.
//
// Scene singleton: Init makes the source and passes it m_order.
class LevelOrderManager final : public ZBCore::Utils::MonoSingleton<LevelOrderManager> {
public:
    static constexpr const char* TYPE_NAME = "ZBGameplay.LevelOrderManager";
    static void RegisterType();

    using OrderType = ZBGameplay::OrderType;

    OrderType Order() const { return m_order; }
    std::vector<std::string> GetScenes(int level, int stage);
    int GetLevelSize(int level);
    std::string GetUniqueId(int level, int stage);
    // "l{level}s{stage}".
    static std::string GetSenarioKey(int level, int stage);

    ILevelData* levelData() const { return m_levelData.get(); }

protected:
    void Init() override;

private:
    OrderType m_order = OrderType::LEVELS;
    std::unique_ptr<ILevelData> m_levelData;
};

}  // namespace ZBGameplay
