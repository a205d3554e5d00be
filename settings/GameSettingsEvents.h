#pragma once

#include "core/Events/HubEvent.h"

namespace ZBGameSettings {

// Raised once per settings document the backend sends, when the new document
// is in place; never for a copy taken from the cache.
class GameSettingsEvents {
public:
    using BasicEvent = ZBCore::Events::HubEvent<>;

    static inline BasicEvent GameSettingsUpdated;

    static void SendGameSettingsUpdatedEvent() { GameSettingsUpdated.Raise(); }

    static void Reset() { GameSettingsUpdated.Clear(); }
};

}  // namespace ZBGameSettings
