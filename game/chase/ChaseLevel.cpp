#include "game/chase/ChaseLevel.h"

#include "game/flow/GameManager.h"
#include "platform/engine/ComponentRegistry.h"

void ChaseLevel::RegisterType() {
    Engine::ComponentRegistry::Register<ChaseLevel>(TYPE_NAME);
}

void ChaseLevel::OnCreate() {
    // Only a running game hears of it: a chase scene alone starts no game.
    if (GameManager::Exist()) GameManager::Instance()->OnChaseLevelLoaded(this);
}
