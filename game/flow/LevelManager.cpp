/*
 * Keeps the levels in three steps: the packaged data, the playable levels copied from it, and the
 * list in play, which the backend's answer may narrow and reorder. Chase loads meet in
 * LoadChaseOf, which fixes the current level; the police scene and the stage count then read that
 * level, so a backend answer arriving in between does not switch it. Scene loads finish later
 * through callbacks, which set the police state and raise the hub's events.
 */
#include "game/flow/LevelManager.h"

#include "core/Debugger.h"
#include "core/Zembra.h"
#include "game/flow/GameSceneManager.h"
#include "game/flow/GameplayEvents.h"
#include "game/flow/SaveData/BucketGameplay.h"
#include "gameplay/economy/GameProgressManager.h"
#include "platform/engine/ComponentRegistry.h"
#include "server/ServerEvents.h"
#include "settings/GameSettings.h"

#include <fmt/format.h>

using ZBGameplay::GameProgressManager;

namespace {

// The chase counts as a stage of its own unless the settings skip it; a
// document without the gameplay section reads as the section's default
// (skipped), as the police scene's stage count does.
int ChaseStages() {
    const auto settings = Zembra::GetGameSettings();
    if (!settings || !settings->gameplaySettings) return 0;
    return settings->gameplaySettings->skipDrivingGame ? 0 : 1;
}

// The remainder made non-negative: -1 % 3 is -1 in C++ and becomes 2 here. The count must not be
// 0, which IndexOfLevel rules out first.
int Modulo(int value, int count) {
    const int r = value % count;
    return r < 0 ? r + count : r;
}

}  // namespace

void LevelManager::RegisterType() {
    Engine::ComponentRegistry::Register<LevelManager>(TYPE_NAME).Field("m_data",
                                                                       &LevelManager::m_data);
}

void LevelManager::Init() {
    // The packaged levels are in place before the request goes out, so an answer has levels to
    // match and a failure leaves some to play.
    m_playable = PlayableLevels();
    m_levels = m_playable;
    m_levelServer = std::make_unique<GameRequests::LevelServer>(this);
    m_levelServer->GetLevels();
    LoadLastLevelData();
    GameplayEvents::LevelComplete.Subscribe(this, &LevelManager::StageComplete);
    ZBServer::ServerEvents::NewPlayer.Subscribe(this, &LevelManager::HandleNewPlayer);
}

// The hubs outlive the app that made this manager: a later raise must not reach it.
void LevelManager::OnBehaviourDestroy() {
    GameplayEvents::LevelComplete.Unsubscribe(this, &LevelManager::StageComplete);
    ZBServer::ServerEvents::NewPlayer.Unsubscribe(this, &LevelManager::HandleNewPlayer);
}

std::vector<LevelManager::LevelPtr> LevelManager::PlayableLevels() const {
    std::vector<LevelPtr> levels;
    for (const LevelData& data : m_data) {
        if (data.decisionsList.empty()) {
            ZBCore::Debugger::Error(
                fmt::format("LevelManager: level '{}' has no decisions; it is not played",
                            data.clientID),
                SharedSystems::LOADING);
            continue;
        }
        // Each level is a copy of its own, so m_data can be replaced while a loaded level is still
        // held.
        levels.push_back(std::make_shared<const LevelData>(data));
    }
    if (levels.empty())
        ZBCore::Debugger::Error("LevelManager: no playable packaged level", SharedSystems::LOADING);
    return levels;
}

void LevelManager::SetPackagedLevels(std::vector<LevelData> data) {
    m_data = std::move(data);
    m_playable = PlayableLevels();
    // This also drops an order the backend had given; no new request is sent.
    m_levels = m_playable;
    LoadLastLevelData();
}

// With A, B and C playable, an answer of C, X, A gives the list C, A; an id named twice is entered
// twice.
void LevelManager::GetLevelsSuccess(
    const std::vector<std::shared_ptr<GameRequests::Level>>& levels) {
    std::vector<LevelPtr> ordered;
    for (const auto& level : levels) {
        if (!level || !level->clientID) continue;  // an id the answer did not hold
        for (const LevelPtr& data : m_playable) {
            if (data->clientID == *level->clientID) ordered.push_back(data);
        }
    }
    // An answer that matches nothing keeps the list in use. The current level is not picked again
    // here, so a new order first counts at the next load.
    if (!ordered.empty()) m_levels = std::move(ordered);
}

// Nothing to undo: the list in use stays.
void LevelManager::GetLevelsFail(const JsonTable&) {}

void LevelManager::HandleNewPlayer(const std::shared_ptr<ZBServer::Player>&) {
    if (m_levelServer) m_levelServer->GetLevels();
}

// With 3 levels, saved level 7 gives entry 1: the levels start over after the last.
int LevelManager::IndexOfLevel(int level) const {
    if (m_levels.empty()) return -1;
    return Modulo(level, static_cast<int>(m_levels.size()));
}

void LevelManager::LoadLastLevelData() {
    const int index = IndexOfLevel(GameProgressManager::CurrentLevel());
    m_currentData = index < 0 ? nullptr : m_levels[static_cast<std::size_t>(index)];
}

void LevelManager::LoadCurrentLevel(std::function<void()> onLevelLoadedActions) {
    Zembra::SetBool(BucketGameplay::IN_DRIVING_SCENE, true);
    m_levelNum = GameProgressManager::CurrentLevel();
    // Stored before LoadLevel, which drops it again when there is no level. A second call before
    // the load completes replaces the first call's actions.
    m_onLevelLoadedActions = std::move(onLevelLoadedActions);
    LoadLevel(m_levelNum);
}

void LevelManager::LoadLevel(int index) {
    const int entry = IndexOfLevel(index);
    if (entry < 0) {
        ZBCore::Debugger::Error("LevelManager: no level to load", SharedSystems::LOADING);
        m_onLevelLoadedActions = nullptr;
        // The name is empty because no scene was asked for; the event still tells those waiting on
        // the load.
        GameSceneManager::LevelSceneLoadFailed.Raise(std::string());
        return;
    }
    LoadChaseOf(m_levels[static_cast<std::size_t>(entry)]);
}

bool LevelManager::LoadChaseOf(const LevelPtr& level) {
    // Cleared before the chase is asked for, so the police-scene queries turn false at once, not
    // when the chase arrives.
    m_policeLoad = PoliceLoad::NONE;
    m_currentData = level;
    m_currentLevelData = level;
    GameSceneManager* scenes = GameSceneManager::Instance();
    if (!scenes) return false;
    // The load completes after this call, when the manager may be gone; Get then gives null and
    // the completion is dropped.
    const Engine::Ref<LevelManager> self(this);
    scenes->LoadScene(level->chaseScene.m_name, [self] {
        if (LevelManager* manager = self.Get()) manager->LevelLoaded();
    });
    return true;
}

void LevelManager::LevelLoaded() {
    // Taken out of the member before the call, so actions that start another load can store new
    // ones there without their being cleared afterwards.
    auto actions = std::move(m_onLevelLoadedActions);
    m_onLevelLoadedActions = nullptr;
    if (actions) actions();
    GameplayEvents::SendLevelGeneratedEvent();
}

void LevelManager::LoadKeldorCopScene() {
    Zembra::SetBool(BucketGameplay::IN_DRIVING_SCENE, false);
    // The chase's traffic goes before the police scene comes: the car
    // manager, where there is one, hears this and clears it.
    GameplayEvents::SendKeldorCopSceneLoadingEvent();
    // The loading event has gone out by now, so it can be raised with no loaded event to follow.
    if (!m_currentData) {
        ZBCore::Debugger::Error("LevelManager: no level for a police scene",
                                SharedSystems::LOADING);
        GameSceneManager::LevelSceneLoadFailed.Raise(std::string());
        return;
    }
    GameSceneManager* scenes = GameSceneManager::Instance();
    if (!scenes) return;
    // Set before the request, so the callback's LOADED is never overwritten by LOADING.
    m_policeLoad = PoliceLoad::LOADING;
    const Engine::Ref<LevelManager> self(this);
    scenes->LoadScene(m_currentData->policeScene.m_name, [self] {
        // The state changes before the event, so subscribers that ask PoliceSceneLoaded get true.
        // The event is raised even when the manager is gone.
        if (LevelManager* manager = self.Get()) manager->m_policeLoad = PoliceLoad::LOADED;
        GameplayEvents::SendKeldorCopSceneLoadedEvent();
    });
}

void LevelManager::StageComplete() {
    const int decisions = m_currentData ? static_cast<int>(m_currentData->decisionsList.size()) : 0;
    // Three decisions make 4 stages with the chase counted and 3 with it skipped; one decision
    // with the chase skipped makes 1, and 0 is passed below.
    const int stages = decisions + ChaseStages();
    GameProgressManager* progress = GameProgressManager::Instance();
    if (!progress) return;
    // The chase is the first stage, so progress goes back to 0 before it is completed, whatever
    // stage was reached.
    progress->OverrideStage(0);
    // A level of one stage is completed by the game manager at its end; were
    // the chase to complete it too, a level would be skipped.
    progress->CompleteStage(stages > 1 ? stages : 0, -1);
}

void LevelManager::DebugLoadLevel(const std::string& clientID) {
    Zembra::SetBool(BucketGameplay::IN_DRIVING_SCENE, true);
    GameProgressManager* progress = GameProgressManager::Instance();
    // A copy, so the loop holds even if a call inside it replaces m_levels.
    const std::vector<LevelPtr> levels = m_levels;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        // The loop goes on after a match: for an id listed twice, the later entry's index and load
        // win.
        if (levels[i]->clientID != clientID) continue;
        if (progress) progress->OverrideLevel(static_cast<int>(i));
        LoadChaseOf(levels[i]);
    }
}
