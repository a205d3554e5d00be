#pragma once

#include "core/Utils/MonoSingleton.h"
#include "game/flow/Level.h"
#include "platform/engine/FieldCodec.h"

#include <memory>
#include <vector>

// A packaged backend level record (data asset): one level as the backend
// would send it.
struct LevelScriptable {
    static constexpr const char* TYPE_NAME = "LevelScriptable";
    GameRequests::Level level;
};

// A level record as a field: an object of its texts ("category",
// "levelType", "clientID"), each a string or null.
template <>
struct Engine::FieldCodec<GameRequests::Level> {
    static bool Read(const nlohmann::json& in, GameRequests::Level& out, FieldContext& ctx);
};

// A list entry: inline ({"level": {...}}) or the path of a data asset file
// of this type ({"type": "LevelScriptable", "fields": {"level": {...}}});
// null leaves no record. (A record is not copyable, so it is read in place
// rather than through the registry's data types.)
template <>
struct Engine::FieldCodec<std::shared_ptr<const LevelScriptable>> {
    static bool Read(const nlohmann::json& in, std::shared_ptr<const LevelScriptable>& out,
                     FieldContext& ctx);
};

// Lists packaged backend level records (its m_levels, set in the scene), in
// list order.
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
