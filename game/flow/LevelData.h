#pragma once

#include "game/flow/Decision.h"
#include "game/flow/LightingScriptable.h"
#include "gameplay/flow/SceneListData.h"
#include "platform/engine/FieldCodec.h"

#include <string>
#include <vector>

// One packaged level (data asset "Levels/<clientID>"): its two scenes, their
// lighting, the chase's tuning, the dispatch and case-solved texts and the
// police scene's decisions, one stage each. The backend's level list names levels by
// clientID. The plain texts and the night flag are authoring notes.
struct LevelData {
    static constexpr const char* TYPE_NAME = "LevelData";
    static constexpr const char* FOLDER = "Levels/";
    static void RegisterType();

    std::string clientID;
    ZBGameplay::SceneReference chaseScene;
    ZBGameplay::SceneReference policeScene;
    LightingPtr lightingData;  // null: the level leaves the render settings alone
    bool isNightTime = false;
    float playerStartDistance = 10.0f;  // along the track
    float levelSpeedMultiplier = 1.0f;
    std::string dispatchText;
    std::string dispatchTextLocalisedKey;
    std::string caseSolvedText;
    std::string caseSolvedLocalisedKey;
    std::string localisationKeyPrefix = "NOT SET";
    std::vector<Decision> decisionsList;

    // The settings' speed factor whenever a settings document is held, else the level's own.
    float GetLevelSpeedMultiplier() const;
    std::string GetLocalisedDispatchText() const;
    std::string GetLocallisedCaseSolvedText() const;
};

template <>
struct Engine::FieldCodec<LevelData> : Engine::DataFieldCodec<LevelData> {};
