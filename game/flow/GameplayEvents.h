#pragma once

#include "core/Events/HubEvent.h"

// The game's static event hub: its components tell each other what happened
// through it. Each event is raised on the main thread by its Send method and
// reaches every current subscriber.
class GameplayEvents {
public:
    // A level run starts (a new play was recorded and the game screen is up).
    static inline ZBCore::Events::HubEvent<> GameStarted;
    static void SendGameStartedEvent() { GameStarted.Raise(); }

    // Drops every subscriber (tests).
    static void Reset() { GameStarted.Clear(); }
};
