#pragma once

#include "core/Events/HubEvent.h"

namespace ZBGameCore::Events {

// Raised by the game-core progress manager when a completed stage ends a level.
class GameCoreEvents {
public:
    static inline ZBCore::Events::HubEvent<> LevelCompleted;

    static void SendLevelCompletedEvent() { LevelCompleted.Raise(); }

    static void Reset() { LevelCompleted.Clear(); }
};

}  // namespace ZBGameCore::Events
