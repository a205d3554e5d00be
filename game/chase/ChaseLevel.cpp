#include "game/chase/ChaseLevel.h"

#include "game/analytics/CarChaseAnalytics.h"
#include "game/flow/GameManager.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/GameObject.h"

void ChaseLevel::RegisterType() {
    Engine::ComponentRegistry::Register<ChaseLevel>(TYPE_NAME);
}

void ChaseLevel::OnCreate() {
    m_carChaseAnalytics = gameObject().AddComponent<CarChaseAnalytics>();
    // Only a running game hears of it: a chase scene alone starts no game.
    if (GameManager::Exist()) GameManager::Instance()->OnChaseLevelLoaded(this);
}
