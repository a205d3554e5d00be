#pragma once

#include "platform/engine/FieldCodec.h"

#include <string>
#include <vector>

namespace ZBGameplay {

// An editor-set reference to a scene, by its name ("Scenes/<name>").
struct SceneReference {
    static constexpr const char* TYPE_NAME = "ZBGameplay.SceneReference";
    std::string m_name;
};

// Difficulty grades per stage (data for the game): grade names, and per
// level one grade index per stage.
struct StageDifficultyData {
    static constexpr const char* TYPE_NAME = "ZBGameplay.StageDifficultyData";

    struct LevelDifficulty {
        static constexpr const char* TYPE_NAME = "ZBGameplay.StageDifficultyData.LevelDifficulty";
        std::vector<int> difficulties;
    };

    std::vector<std::string> difficultyList{"Easy", "Easy medium", "Medium", "Medium Hard", "Hard"};
    std::vector<LevelDifficulty> levels;
};

// One scene per level, plus a start and a final scene (data asset). Past the
// last level the last `buffer` levels repeat (LoopedLevel).
struct SimpleSceneListData {
    static constexpr const char* TYPE_NAME = "ZBGameplay.SimpleSceneListData";

    struct SceneData {
        static constexpr const char* TYPE_NAME = "ZBGameplay.SimpleSceneListData.SceneData";
        SceneReference scene;
    };

    SceneReference startScene;
    SceneReference finalScene;
    std::vector<SceneData> levels;

    int LoopedLevel(int levelIndex, int buffer) const;
    // The wrapped level's scene; an empty reference when there are no levels
    // or the index is negative.
    SceneReference GetScene(int levelIndex, int buffer) const;
};

// Several scenes per level with a client id each, plus start, in-between and
// final scenes (data asset). The difficulty fields are data for the game.
struct MultiSceneListData {
    static constexpr const char* TYPE_NAME = "ZBGameplay.MultiSceneListData";

    struct SceneData {
        static constexpr const char* TYPE_NAME = "ZBGameplay.MultiSceneListData.SceneData";
        std::string clientId;
        std::vector<SceneReference> scenes;
    };

    bool isDifficultyScaleData = false;
    StageDifficultyData stageDifficultyData;
    SceneReference startScene;
    SceneReference inbetweenScene;
    SceneReference finalScene;
    std::vector<SceneData> levels;

    int LoopedLevel(int levelIndex, int buffer) const;
    // The wrapped level's scenes / client id; empty when there are no levels
    // or the index is negative.
    std::vector<SceneReference> GetScenes(int levelIndex, int buffer) const;
    std::string GetClientId(int stageIndex, int buffer) const;
};

// Registers the types above as data types (scene files and data assets).
void RegisterSceneListTypes();

}  // namespace ZBGameplay

template <>
struct Engine::FieldCodec<ZBGameplay::SceneReference>
    : Engine::DataFieldCodec<ZBGameplay::SceneReference> {};
template <>
struct Engine::FieldCodec<ZBGameplay::StageDifficultyData::LevelDifficulty>
    : Engine::DataFieldCodec<ZBGameplay::StageDifficultyData::LevelDifficulty> {};
template <>
struct Engine::FieldCodec<ZBGameplay::StageDifficultyData>
    : Engine::DataFieldCodec<ZBGameplay::StageDifficultyData> {};
template <>
struct Engine::FieldCodec<ZBGameplay::SimpleSceneListData::SceneData>
    : Engine::DataFieldCodec<ZBGameplay::SimpleSceneListData::SceneData> {};
template <>
struct Engine::FieldCodec<ZBGameplay::MultiSceneListData::SceneData>
    : Engine::DataFieldCodec<ZBGameplay::MultiSceneListData::SceneData> {};
template <>
struct Engine::FieldCodec<ZBGameplay::SimpleSceneListData>
    : Engine::DataFieldCodec<ZBGameplay::SimpleSceneListData> {};
template <>
struct Engine::FieldCodec<ZBGameplay::MultiSceneListData>
    : Engine::DataFieldCodec<ZBGameplay::MultiSceneListData> {};
