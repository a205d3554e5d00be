/*
 * Answers which scenes a level needs, how many stages it has and what its id is, from two scene
 * lists held in memory. The order picks the list: the simple one under LEVELS, the multi list
 * otherwise. Nothing is cached, so each query reads the lists, the order and the buffer as they
 * stand at that moment. OnCreate should run once the lists and the order are set, since it cuts
 * the buffer to the number of levels found then.
 */
#include "game/levels/LevelDataLocal.h"

#include "platform/engine/ComponentRegistry.h"

#include <algorithm>

using ZBGameplay::OrderType;
using ZBGameplay::SceneReference;

// The names files give the orderings.
template <>
struct Engine::EnumNames<ZBGameplay::OrderType> {
    using E = ZBGameplay::OrderType;
    static constexpr EnumName<E> NAMES[] = {
        {"LEVELS", E::LEVELS},
        {"LEVELS_WITH_STAGES", E::LEVELS_WITH_STAGES},
        {"LEVELS_WITH_CHUNKS", E::LEVELS_WITH_CHUNKS},
        {"LEVELS_WITH_STAGE_WITH_CHUNKS", E::LEVELS_WITH_STAGE_WITH_CHUNKS}};
};

void LevelDataLocal::RegisterType() {
    Engine::ComponentRegistry::Register<LevelDataLocal>(TYPE_NAME)
        .Field("m_loopedLevelBuffer", &LevelDataLocal::m_loopedLevelBuffer)
        .Field("m_simpleList", &LevelDataLocal::m_simpleList)
        .Field("m_multiList", &LevelDataLocal::m_multiList)
        .Field("m_randomSeedFudge", &LevelDataLocal::m_randomSeedFudge)
        .Field("m_order", &LevelDataLocal::m_order);
}

void LevelDataLocal::OnCreate() {
    // Only the list the current order plays from is counted. The cut goes downwards only: a buffer
    // of 5 over 3 levels becomes 3, a buffer of 2 stays 2, and an empty list gives 0. SetLists,
    // SetOrder and SetLoopedLevelBuffer do not repeat it.
    const std::size_t levels =
        m_order == OrderType::LEVELS ? m_simpleList.levels.size() : m_multiList.levels.size();
    m_loopedLevelBuffer = std::min(m_loopedLevelBuffer, static_cast<int>(levels));
}

void LevelDataLocal::OnValidate() {
    // Looks at the fixed limits alone, not at the lists: 0 becomes 1, and 100000 becomes 99999.
    m_loopedLevelBuffer = std::clamp(m_loopedLevelBuffer, MIN_BUFFER, MAX_BUFFER);
}

namespace {

// A scene without a name counts as not set and is left out, which makes the start, in-between and
// final scenes optional.
void AddNamed(std::vector<std::string>& scenes, const SceneReference& scene) {
    if (!scene.m_name.empty()) scenes.push_back(scene.m_name);
}

}  // namespace

// The result runs from the start scene through the level's own scenes to the final one. The stage
// matters only under LEVELS_WITH_STAGES; LEVELS and LEVELS_WITH_CHUNKS ignore it.
std::vector<std::string> LevelDataLocal::GetScenesInternal(int level, int stage) {
    std::vector<std::string> scenes;
    switch (m_order) {
        case OrderType::LEVELS:
            AddNamed(scenes, m_simpleList.startScene);
            AddNamed(scenes, m_simpleList.GetScene(level, m_loopedLevelBuffer));
            AddNamed(scenes, m_simpleList.finalScene);
            break;
        case OrderType::LEVELS_WITH_STAGES: {
            AddNamed(scenes, m_multiList.startScene);
            const auto level_scenes = m_multiList.GetScenes(level, m_loopedLevelBuffer);
            // A stage out of range adds no scene of its own, but the start and final scenes are
            // still returned.
            if (stage >= 0 && stage < static_cast<int>(level_scenes.size()))
                AddNamed(scenes, level_scenes[static_cast<std::size_t>(stage)]);
            AddNamed(scenes, m_multiList.finalScene);
            break;
        }
        case OrderType::LEVELS_WITH_CHUNKS: {
            AddNamed(scenes, m_multiList.startScene);
            const auto level_scenes = m_multiList.GetScenes(level, m_loopedLevelBuffer);
            for (std::size_t i = 0; i < level_scenes.size(); ++i) {
                if (i > 0) AddNamed(scenes, m_multiList.inbetweenScene);
                AddNamed(scenes, level_scenes[i]);
            }
            AddNamed(scenes, m_multiList.finalScene);
            break;
        }
        case OrderType::LEVELS_WITH_STAGE_WITH_CHUNKS:
            break;
    }
    return scenes;
}

// Under LEVELS the answer is 1 whatever the level or the list holds. Otherwise the list's scenes
// are counted, those without a name included, so the size can exceed the scenes GetScenesInternal
// names.
int LevelDataLocal::GetLevelSizeInternal(int level) {
    if (m_order == OrderType::LEVELS) return 1;
    return static_cast<int>(m_multiList.GetScenes(level, m_loopedLevelBuffer).size());
}

// The id is the scene's own name, so a looped level has the same id as the level it repeats.
std::string LevelDataLocal::GetUniqueIdInternal(int level, int stage) {
    if (m_order == OrderType::LEVELS)
        return m_simpleList.GetScene(level, m_loopedLevelBuffer).m_name;
    if (m_order == OrderType::LEVELS_WITH_CHUNKS) {
        const auto level_scenes = m_multiList.GetScenes(level, m_loopedLevelBuffer);
        if (stage >= 0 && stage < static_cast<int>(level_scenes.size()))
            return level_scenes[static_cast<std::size_t>(stage)].m_name;
    }
    return std::string();
}
