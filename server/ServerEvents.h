#pragma once

#include "core/Events/HubEvent.h"
#include "core/json/JsonValue.h"

#include <memory>

namespace ZBServer {

class Player;

// Events of the backend client, raised synchronously on the main thread; subscribing and
// unsubscribing are safe from any thread (the hub's compare-and-swap list).
class ServerEvents {
public:
    using PlayerEvent = ZBCore::Events::HubEvent<const std::shared_ptr<Player>&>;
    using ExtraDataEvent = ZBCore::Events::HubEvent<const JsonTable&>;

    // The backend created this installation's player.
    static inline PlayerEvent NewPlayer;
    // The player was fetched, or updated on the backend.
    static inline PlayerEvent GotPlayer;
    // The "extra_data" table of a backend answer, before the answer's callbacks run.
    static inline ExtraDataEvent ExtraData;

    static void SendNewPlayerEvent(const std::shared_ptr<Player>& player) {
        NewPlayer.Raise(player);
    }
    static void SendGotPlayerEvent(const std::shared_ptr<Player>& player) {
        GotPlayer.Raise(player);
    }
    static void SendExtraDataEvent(const JsonTable& extraData) { ExtraData.Raise(extraData); }

    // Drops every subscriber (tests).
    static void Reset() {
        NewPlayer.Clear();
        GotPlayer.Clear();
        ExtraData.Clear();
    }
};

}  // namespace ZBServer
