#pragma once

#include "platform/engine/Component.h"

// A stretch of road (a trigger tagged "SlowArea") where traffic slows down
// if the player is inside it when a traffic car enters. It only knows
// whether the player car is inside.
class SlowSection final : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "SlowSection";
    static constexpr const char* PLAYER_TAG = "Player";
    static void RegisterType();

    void OnTriggerEnter(Engine::Collider& other) override;
    void OnTriggerExit(Engine::Collider& other) override;

    bool ContainsPlayer() const { return m_containsPlayer; }

private:
    bool m_containsPlayer = false;
};
