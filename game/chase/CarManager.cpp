/*
 * Keeps references to the player car, its road's spawner and the other spawners, passes siren
 * calls on to the car and clears the traffic on a hub event. Before calling into one of these
 * objects it checks the pointer, so an empty reference is skipped.
 */
#include "game/chase/CarManager.h"

#include "game/chase/AICarSpawner.h"
#include "game/chase/CarPlayer.h"
#include "game/chase/PlayerTrackCarSpawner.h"
#include "game/flow/GameplayEvents.h"
#include "platform/engine/ComponentRegistry.h"

#include <algorithm>

void CarManager::RegisterType() {
    Engine::ComponentRegistry::Register<CarManager>(TYPE_NAME);
}

void CarManager::Init() {
    GameplayEvents::KeldorCopSceneLoadingEvent.Subscribe(this, &CarManager::ClearAllCars);
}

void CarManager::OnBehaviourDestroy() {
    GameplayEvents::KeldorCopSceneLoadingEvent.Unsubscribe(this, &CarManager::ClearAllCars);
}

void CarManager::SetPlayerTrackCarSpawner(PlayerTrackCarSpawner* spawner) {
    m_playerTrackCarSpawner = spawner;
}

void CarManager::SetCarPlayer(CarPlayer* car) {
    m_carPlayer = car;
}

void CarManager::TryRegisterSpawner(AICarSpawner* spawner) {
    if (!spawner) return;
    const auto listed = std::find_if(m_aiCarSpawners.begin(), m_aiCarSpawners.end(),
                                     [spawner](const auto& s) { return s.Get() == spawner; });
    // Compared by pointer, so a spawner registered twice has one entry and is cleared once.
    if (listed == m_aiCarSpawners.end()) m_aiCarSpawners.emplace_back(spawner);
}

void CarManager::TryUnregisterSpawner(AICarSpawner* spawner) {
    // Null is accepted here: it removes the entries whose reference is empty.
    std::erase_if(m_aiCarSpawners, [spawner](const auto& s) { return s.Get() == spawner; });
}

void CarManager::ClearAllCars() {
    // A spawner's clear destroys objects; the list is taken first so nothing
    // it sets off can change what is walked.
    const auto spawners = std::move(m_aiCarSpawners);
    // A spawner that registers during the walk lands in this emptied list and is not cleared in
    // the same pass.
    m_aiCarSpawners.clear();
    for (const auto& spawner : spawners)
        if (AICarSpawner* s = spawner.Get()) s->ClearAllCars();
    // This reference stays set, while the listed spawners must register again.
    if (PlayerTrackCarSpawner* own = m_playerTrackCarSpawner.Get()) own->ClearAllCars();
}

void CarManager::PlaySiren1(bool active) {
    if (CarPlayer* car = m_carPlayer.Get()) car->PlaySiren1(active);
}

void CarManager::PlaySiren2(bool active) {
    if (CarPlayer* car = m_carPlayer.Get()) car->PlaySiren2(active);
}
