#include "game/chase/CarSpawner.h"

#include "core/Zembra.h"
#include "game/chase/Car.h"
#include "platform/engine/Random.h"
#include "settings/GameSettings.h"

void CarSpawner::OnFirstFrame() {
    m_carsParent = &gameObject();
    // Auto-drive: the chase runs without traffic.
    const auto settings = Zembra::GetGameSettings();
    if (settings && settings->gameplaySettings && settings->gameplaySettings->skipDrivingGame)
        return;
    PreSpawnCars();
}

void CarSpawner::PreSpawnCars() {
    if (m_spawnNorthboundCars) SpawnNorthBoundCars();
    if (m_spawnSouthboundCars) SpawnSouthBoundCars();
}

float CarSpawner::RandomGapSize() const {
    return Engine::Random::Range(m_minDistanceBetweenCars, m_maxDistanceBetweenCars);
}

void CarSpawner::ClearAllCars() {
    for (auto* list : {&m_southBoundCars, &m_northBoundCars}) {
        for (const auto& car : *list)
            if (Car* c = car.Get()) Engine::GameObject::Destroy(&c->gameObject());
        list->clear();
    }
}
