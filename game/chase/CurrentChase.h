#pragma once

#include "game/chase/ChaseLevel.h"
#include "game/flow/GameManager.h"
#include "platform/engine/GameObject.h"

// The chase level being played: the game manager's, else the one loaded (a
// chase scene run without the game flow, as tools and tests do).
inline ChaseLevel* CurrentChaseLevel() {
    if (GameManager::Exist()) {
        if (ChaseLevel* level = GameManager::Instance()->CurrentChaseLevel()) return level;
    }
    return Engine::GameObject::FindObjectOfType<ChaseLevel>();
}
