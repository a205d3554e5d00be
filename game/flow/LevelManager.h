#pragma once

#include "core/Utils/MonoSingleton.h"
#include "game/flow/LevelData.h"
#include "game/flow/LevelServer.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ZBServer {
class Player;
}

// Owns the playable levels and the current level's data, and loads a
// level's two scenes: the chase, then the police scene. The packaged levels
// (m_data, editor order) are played until the backend's level list names
// some of them; then its matches, in its order, are. The level played is the
// saved current level modulo the number of levels. A level without
// decisions is refused (logged) wherever a list is built.
//
// The end of the chase (the hub's LevelComplete) completes the level's first
// stage in the toolkit's level progress.
//
// Scene singleton: Init asks for the level list, picks the current level's
// data and subscribes to the hub and the backend's new-player event (never
// removed). Main thread only.
class LevelManager final : public ZBCore::Utils::MonoSingleton<LevelManager>,
                           public GameRequests::LevelServer::IDelegate {
public:
    static constexpr const char* TYPE_NAME = "LevelManager";
    static void RegisterType();

    using LevelPtr = std::shared_ptr<const LevelData>;

    void GetLevelsSuccess(const std::vector<std::shared_ptr<GameRequests::Level>>& levels) override;
    void GetLevelsFail(const JsonTable& error) override;
    void HandleNewPlayer(const std::shared_ptr<ZBServer::Player>& player);

    // Saves "IN_DRIVING_SCENE" true and loads the current level's chase;
    // onLevelLoadedActions (may be empty) runs once it is loaded, just
    // before LevelGeneratedEvent.
    void LoadCurrentLevel(std::function<void()> onLevelLoadedActions);
    void LoadLevel(int index);
    // The chase scene's load completion.
    void LevelLoaded();
    // Saves "IN_DRIVING_SCENE" false and loads the current level's police
    // scene; KeldorCopSceneLoadedEvent when it is there. Also the reload
    // after a fail.
    void LoadKeldorCopScene();
    // A police-scene load was asked since the last chase load: under way, or
    // done (its event raised).
    bool PoliceSceneLoadingOrLoaded() const { return m_policeLoad != PoliceLoad::NONE; }
    bool PoliceSceneLoaded() const { return m_policeLoad == PoliceLoad::LOADED; }
    // The chase's stage of the level's progress (heard on LevelComplete).
    void StageComplete();
    void LoadLastLevelData();
    // Loads the chase of the level with that id (debug tools).
    void DebugLoadLevel(const std::string& clientID);

    const std::vector<LevelPtr>& levelDataList() const { return m_levels; }
    // Null before a level was picked (no playable level).
    const LevelData* currentLevelData() const { return m_currentData.get(); }
    // The index into the list of the saved current level; -1 with no levels.
    int IndexOfLevel(int level) const;

    // The packaged levels as the editor sets them (tests, tools); the list of
    // playable levels starts again from them.
    void SetPackagedLevels(std::vector<LevelData> data);

protected:
    void Init() override;
    void OnBehaviourDestroy() override;

private:
    // The packaged levels that may be played, in editor order.
    std::vector<LevelPtr> PlayableLevels() const;
    bool LoadChaseOf(const LevelPtr& level);

    std::vector<LevelData> m_data;
    std::vector<LevelPtr> m_playable;  // m_data less the refused levels
    LevelPtr m_currentLevelData;
    std::vector<LevelPtr> m_levels;
    std::unique_ptr<GameRequests::LevelServer> m_levelServer;
    LevelPtr m_currentData;
    int m_levelNum = 0;
    std::function<void()> m_onLevelLoadedActions;
    enum class PoliceLoad { NONE, LOADING, LOADED };
    PoliceLoad m_policeLoad = PoliceLoad::NONE;
};
