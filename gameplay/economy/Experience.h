#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/FieldCodec.h"

#include <cstdint>
#include <vector>

namespace ZBGameplay {

// The experience table (editor data): per level, the points that leave it
// and the reward for reaching it.
struct ExpData {
    static constexpr const char* TYPE_NAME = "ZBGameplay.ExpData";

    struct LevelData {
        static constexpr const char* TYPE_NAME = "ZBGameplay.ExpData.LevelData";
        std::int32_t nextLevelXP = 0;
        std::int32_t reward = 0;
    };

    std::vector<LevelData> levelData;
};

// An experience level and points over an ExpData table. Accumulative (the
// default), points keep growing across levels; otherwise each level starts
// from what overflowed the last one. At most one level is gained per gift.
//
// The last level of the table: accumulative, passing its threshold reports a
// level gain once, and from then on the points stay where they are and the
// fill is full; otherwise each pass of its threshold is a new gain.
// A level outside the table (a damaged save) is held inside it.
//
// Life cycle, as Engine::Component, and:
//   OnCreate   when nothing has initialised it yet, Init(0, 0).
class Experience final : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "ZBGameplay.Experience";
    static void RegisterType();

    void OnCreate() override;

    void Init(std::int32_t level, std::int32_t currentXP);
    // True when a level was gained.
    bool GiveXP(std::int32_t xp);
    // The reward of the current level's entry (the argument is not used).
    std::int32_t GetReward(std::int32_t level) const;

    std::int32_t Level() const { return m_level; }
    std::int32_t CurrentXP() const { return m_currentXP; }
    std::int32_t MaxLevel() const { return m_maxLevel; }
    // How full the current level is, 0..1 for points inside it; 1 once the
    // last threshold is passed for good (or the level spans no points).
    float CurrentXPNormalized() const;
    bool initialized() const { return m_initialized; }
    // The last threshold has been passed and reported (accumulative only).
    bool completed() const;

    void SetData(ExpData data) { m_xpData = std::move(data); }
    void SetAccumulative(bool on) { m_accumulativeXP = on; }

private:
    std::int32_t Threshold(std::int32_t level) const;

    ExpData m_xpData;
    bool m_accumulativeXP = true;
    bool m_initialized = false;
    std::int32_t m_level = 0;
    std::int32_t m_currentXP = 0;
    std::int32_t m_currentXPTarget = 0;
    std::int32_t m_lastXPTarget = 0;
    std::int32_t m_maxLevel = 0;
};

}  // namespace ZBGameplay

template <>
struct Engine::FieldCodec<ZBGameplay::ExpData::LevelData>
    : Engine::DataFieldCodec<ZBGameplay::ExpData::LevelData> {};
template <>
struct Engine::FieldCodec<ZBGameplay::ExpData> : Engine::DataFieldCodec<ZBGameplay::ExpData> {};
