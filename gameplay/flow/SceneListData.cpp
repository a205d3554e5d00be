/*
 * Looks up entries in two kinds of scene list, one scene per entry or several. Both go through At,
 * which applies the shared looping rule, so indices past the end repeat the last buffer entries.
 * Where no entry is found, the getters return an empty value.
 */
#include "gameplay/flow/SceneListData.h"

#include "gameplay/flow/ILevelData.h"

namespace ZBGameplay {

namespace {

template <class List>
const typename List::value_type* At(const List& levels, int levelIndex, int buffer) {
    // With 10 levels and a buffer of 3, index 14 is 4 past the end, 4 mod 3 is 1, so entry 10 - 3
    // + 1 = 8 is used.
    const int index = ZBGameplay::LoopedLevel(levelIndex, static_cast<int>(levels.size()), buffer);
    // Covers an empty list and also a negative levelIndex, which LoopedLevel passes through
    // unchanged.
    if (index < 0) return nullptr;
    return &levels[static_cast<std::size_t>(index)];
}

}  // namespace

int SimpleSceneListData::LoopedLevel(int levelIndex, int buffer) const {
    return ZBGameplay::LoopedLevel(levelIndex, static_cast<int>(levels.size()), buffer);
}

SceneReference SimpleSceneListData::GetScene(int levelIndex, int buffer) const {
    const SceneData* entry = At(levels, levelIndex, buffer);
    return entry ? entry->scene : SceneReference{};
}

int MultiSceneListData::LoopedLevel(int levelIndex, int buffer) const {
    return ZBGameplay::LoopedLevel(levelIndex, static_cast<int>(levels.size()), buffer);
}

std::vector<SceneReference> MultiSceneListData::GetScenes(int levelIndex, int buffer) const {
    const SceneData* entry = At(levels, levelIndex, buffer);
    return entry ? entry->scenes : std::vector<SceneReference>{};
}

std::string MultiSceneListData::GetClientId(int stageIndex, int buffer) const {
    const SceneData* entry = At(levels, stageIndex, buffer);
    return entry ? entry->clientId : std::string();
}

}  // namespace ZBGameplay
