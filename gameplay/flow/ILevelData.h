#pragma once

#include <string>
#include <vector>

namespace ZBGameplay {

// How a level source groups levels, stages and scenes.
enum class OrderType : int {
    LEVELS = 0,                         // one scene per level
    LEVELS_WITH_STAGES = 1,             // a level is several stages of one scene each
    LEVELS_WITH_CHUNKS = 2,             // a level is one stage of several chunk scenes
    LEVELS_WITH_STAGE_WITH_CHUNKS = 3,  // declared; no source builds levels for it
};

// A level source: which scenes make stage S of level L. The game supplies
// the implementations (its backend level list, its editor scene lists).
class ILevelData {
public:
    virtual ~ILevelData() = default;
    virtual std::vector<std::string> GetScenesInternal(int level, int stage) = 0;
    // How many of the last levels repeat once the list has run out.
    virtual int LoopedLevelBuffer() = 0;
    virtual int GetLevelSizeInternal(int level) = 0;
    virtual std::string GetUniqueIdInternal(int level, int stage) = 0;
    virtual void SetOrder(OrderType order) = 0;
};

// The index of the level to play for `levelIndex` in a list of `count`
// levels whose last `buffer` repeat for ever: an index below count as it is,
// one at or past it count - buffer + ((index - count) mod buffer). The
// buffer is held to 1..count (0, the settings' default, would divide by zero
// and one above count would give a negative index). No levels: -1.
// Shared by every level source and scene list.
int LoopedLevel(int levelIndex, int count, int buffer);

}  // namespace ZBGameplay
