#pragma once

#include "core/Utils/MonoSingleton.h"
#include "game/flow/Level.h"

#include <memory>
#include <vector>

// A packaged backend level record (data asset): one level as the backend
// would send it.
struct LevelScriptable {
    GameRequests::Level level;
};

// Lists packaged backend level records, in list order.
class LevelDataManager final : public ZBCore::Utils::MonoSingleton<LevelDataManager> {
public:
    static constexpr const char* TYPE_NAME = "LevelDataManager";
    static void RegisterType();

    std::vector<const GameRequests::Level*> GetLevels() const;
    void SetLevels(std::vector<std::shared_ptr<const LevelScriptable>> levels) {
        m_levels = std::move(levels);
    }

protected:
    void Init() override {}

private:
    std::vector<std::shared_ptr<const LevelScriptable>> m_levels;
};
