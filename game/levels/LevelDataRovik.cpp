/*
 * Groups the backend's flat list of records into levels of stages and answers queries from the
 * result. m_levels holds the records and m_scenes the matching scene texts; both are filled
 * together in AddStage and share the same indices. A query first wraps its level through Adjusted,
 * then checks the stage. Grouping uses the order held when the list arrives, so a later SetOrder
 * does not regroup it.
 */
#include "game/levels/LevelDataRovik.h"

#include "core/Zembra.h"
#include "settings/GameSettings.h"

#include <algorithm>
#include <cctype>

using GameRequests::Level;
using ZBGameplay::OrderType;

LevelDataRovik::LevelDataRovik() {
    // The server gets this object as its delegate, so an answer can arrive inside GetLevels,
    // before the buffer below is set. Grouping does not read the buffer, so that order works.
    // m_server is declared last and is therefore destroyed first, while the lists still exist.
    m_server = std::make_unique<GameRequests::LevelServer>(this);
    m_server->GetLevels();
    const auto settings = Zembra::GetGameSettings();
    m_loopedLevelBuffer =
        settings && settings->gameplaySettings ? settings->gameplaySettings->repeatLastXLevels : 0;
}

// Ignores case, so "End_Stage" matches too; a record without a level type ends nothing.
bool LevelDataRovik::IsEndStage(const Level& level) {
    if (!level.levelType) return false;
    std::string type = *level.levelType;
    std::transform(type.begin(), type.end(), type.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return type == END_STAGE_TAG;
}

// An index outside the list opens a new level at the end, whatever its value. Without an entry
// text the record's client id is used, or empty text, so both lists still grow by one.
void LevelDataRovik::AddStage(int level, const std::shared_ptr<Level>& record,
                              const std::string* entry) {
    if (level < 0 || level >= static_cast<int>(m_levels.size())) {
        m_levels.emplace_back();
        m_scenes.emplace_back();
        level = static_cast<int>(m_levels.size()) - 1;
    }
    m_levels[static_cast<std::size_t>(level)].push_back(record);
    m_scenes[static_cast<std::size_t>(level)].push_back(entry ? *entry
                                                              : record->clientID.value_or(""));
}

void LevelDataRovik::GetLevelsSuccess(const std::vector<std::shared_ptr<Level>>& levels) {
    // A new answer replaces the old grouping completely.
    m_levels.clear();
    m_scenes.clear();
    int index = 0;
    std::string chunks;
    for (const std::shared_ptr<Level>& record : levels) {
        if (!record) continue;
        switch (m_order) {
            case OrderType::LEVELS:
                AddStage(index++, record, nullptr);
                break;
            // The index moves on only after an end stage, and then equals the number of levels,
            // which makes AddStage open the next one. Records a, b (end), c give the levels [a, b]
            // and [c].
            case OrderType::LEVELS_WITH_STAGES:
                AddStage(index, record, nullptr);
                if (IsEndStage(*record)) ++index;
                break;
            // Chunks are joined until an end stage closes the level: a, b (end) give one stage
            // with the text "a;b;" and b as its record. Records after the last end stage add no
            // level.
            case OrderType::LEVELS_WITH_CHUNKS:
                chunks += record->clientID.value_or("") + ";";
                if (IsEndStage(*record)) {
                    AddStage(index++, record, &chunks);
                    chunks.clear();
                }
                break;
            case OrderType::LEVELS_WITH_STAGE_WITH_CHUNKS:
                break;
        }
    }
}

// Callers use any result that is not negative as an index without checking it again, so it must
// stay below LevelCount().
int LevelDataRovik::Adjusted(int level) const {
    if (level < 0) return -1;
    return ZBGameplay::LoopedLevel(level, LevelCount(), m_loopedLevelBuffer);
}

// The pointer reaches into m_scenes and holds only until the next list arrives.
const std::string* LevelDataRovik::Entry(int level, int stage) const {
    const int at = Adjusted(level);
    if (at < 0) return nullptr;
    const auto& stages = m_scenes[static_cast<std::size_t>(at)];
    if (stage < 0 || stage >= static_cast<int>(stages.size())) return nullptr;
    return &stages[static_cast<std::size_t>(stage)];
}

// Joined chunks are a single entry, so a level under LEVELS_WITH_CHUNKS has size 1 however many
// chunks it holds.
int LevelDataRovik::GetLevelSizeInternal(int level) {
    const int at = Adjusted(level);
    return at < 0 ? 0 : static_cast<int>(m_scenes[static_cast<std::size_t>(at)].size());
}

std::string LevelDataRovik::GetUniqueIdInternal(int level, int stage) {
    const std::string* entry = Entry(level, stage);
    return entry ? *entry : std::string();
}

std::shared_ptr<Level> LevelDataRovik::GetServerMetadata(int level, int stage) const {
    const int at = Adjusted(level);
    if (at < 0) return nullptr;
    const auto& stages = m_levels[static_cast<std::size_t>(at)];
    if (stage < 0 || stage >= static_cast<int>(stages.size())) return nullptr;
    return stages[static_cast<std::size_t>(stage)];
}

// Without an entry the start and end chunks are left out as well, and the result is empty.
std::vector<std::string> LevelDataRovik::GetScenesInternal(int level, int stage) {
    std::vector<std::string> scenes;
    const std::string* entry = Entry(level, stage);
    if (!entry) return scenes;
    if (m_startChunk && !m_startChunk->empty()) scenes.push_back(*m_startChunk);
    std::size_t from = 0;
    // Splits at each semicolon and drops empty pieces. For "a;b;" it takes a at 0 and b at 2,
    // finds nothing at 4 and stops at 5. The min turns "not found" into the end of the text, so a
    // last piece without a semicolon is kept.
    while (from <= entry->size()) {
        const std::size_t end = std::min(entry->find(';', from), entry->size());
        if (end > from) scenes.push_back(entry->substr(from, end - from));
        from = end + 1;
    }
    if (m_endChunk && !m_endChunk->empty()) scenes.push_back(*m_endChunk);
    return scenes;
}

void LevelDataRovik::SetStartEndChunk(std::optional<std::string> start,
                                      std::optional<std::string> end) {
    m_startChunk = std::move(start);
    m_endChunk = std::move(end);
}
