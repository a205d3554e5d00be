#pragma once

#include "game/flow/Level.h"
#include "game/flow/LevelServer.h"
#include "gameplay/flow/ILevelData.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// The level source behind the toolkit's level order manager: the backend's
// level list, grouped into levels and stages by the order type. Made through
// the game binding point; the game's own flow plays its packaged levels and
// does not read it.
//
// Until the list has arrived (or when it held nothing) every query finds no
// levels: no scenes, a size of 0 and an empty id. The looped-level buffer
// comes from the settings (0 when they are missing) and is held to
// 1..levels when a level past the end is wrapped.
class LevelDataRovik final : public ZBGameplay::ILevelData,
                             public GameRequests::LevelServer::IDelegate {
public:
    static constexpr const char* END_STAGE_TAG = "end_stage";

    // Asks for the list at once; an answer from the cache during the call is
    // grouped as LEVELS, since the order is set only afterwards.
    LevelDataRovik();

    std::vector<std::string> GetScenesInternal(int level, int stage) override;
    int LoopedLevelBuffer() override { return m_loopedLevelBuffer; }
    int GetLevelSizeInternal(int level) override;
    std::string GetUniqueIdInternal(int level, int stage) override;
    void SetOrder(ZBGameplay::OrderType order) override { m_order = order; }

    // The record behind a stage; null when there is none.
    std::shared_ptr<GameRequests::Level> GetServerMetadata(int level, int stage) const;
    void SetStartEndChunk(std::optional<std::string> start, std::optional<std::string> end);

    int LevelCount() const { return static_cast<int>(m_scenes.size()); }
    ZBGameplay::OrderType Order() const { return m_order; }

    // The level list in play order (a missing level arrives as null and is skipped).
    void GetLevelsSuccess(const std::vector<std::shared_ptr<GameRequests::Level>>& levels) override;
    void GetLevelsFail(const JsonTable&) override {}

private:
    static bool IsEndStage(const GameRequests::Level& level);
    void AddStage(int level, const std::shared_ptr<GameRequests::Level>& record,
                  const std::string* entry);
    // The level a query reads, or -1 when there is none.
    int Adjusted(int level) const;
    const std::string* Entry(int level, int stage) const;

    std::vector<std::vector<std::string>> m_scenes;
    std::optional<std::string> m_startChunk;
    std::optional<std::string> m_endChunk;
    int m_loopedLevelBuffer = 0;
    std::vector<std::vector<std::shared_ptr<GameRequests::Level>>> m_levels;
    ZBGameplay::OrderType m_order = ZBGameplay::OrderType::LEVELS;
    std::unique_ptr<GameRequests::LevelServer> m_server;
};
