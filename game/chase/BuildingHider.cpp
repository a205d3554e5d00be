/*
 * Hides the buildings that a capsule trigger touches and shows them again, by counting overlaps. A
 * generated level sets the car, each physics step stretches the capsule to reach it, and the
 * trigger callbacks keep one count per building through Overlaps. Only a count leaving zero or
 * returning to it reaches the building.
 */
#include "game/chase/BuildingHider.h"

#include "game/chase/CarPlayer.h"
#include "game/chase/CurrentChase.h"
#include "game/chase/EnvironmentBuilding.h"
#include "game/flow/GameplayEvents.h"
#include "gameplay/motion/CoroutineUtils.h"
#include "gameplay/motion/Spline.h"
#include "platform/engine/Collider.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Transform.h"
#include "platform/physics/CapsuleCollider.h"

#include <algorithm>

void BuildingHider::RegisterType() {
    Engine::ComponentRegistry::Register<BuildingHider>(TYPE_NAME).Field("m_collider",
                                                                        &BuildingHider::m_collider);
}

void BuildingHider::OnCreate() {
    if (!m_collider) m_collider = GetComponent<Engine::CapsuleCollider>();
    GameplayEvents::LevelGeneratedEvent.Subscribe(this, &BuildingHider::LevelGenerated);
}

void BuildingHider::OnDestroy() {
    GameplayEvents::LevelGeneratedEvent.Unsubscribe(this, &BuildingHider::LevelGenerated);
}

void BuildingHider::LevelGenerated() {
    m_buildingsHidden.clear();
    // The level's player car is found once the level has settled.
    StartRoutine(ZBGameplay::CoroutineUtils::Delay(0.0f, [self = Engine::Ref<BuildingHider>(this)] {
        // The component may be destroyed before the delayed call runs, so it is reached through
        // the handle and not through a captured this.
        BuildingHider* hider = self.Get();
        if (!hider) return;
        const ChaseLevel* level = CurrentChaseLevel();
        hider->m_car = level ? level->Player() : nullptr;
    }));
}

void BuildingHider::OnFixedUpdate() {
    const CarPlayer* car = m_car.Get();
    Engine::CapsuleCollider* capsule = m_collider.Get();
    if (!car || !capsule) return;
    const float distance =
        Engine::Vector3::Distance(transform().position(), car->transform().position());
    // With the car 20 away, the centre lies 10 ahead and the height is 20, so the capsule runs
    // from here to the car.
    capsule->SetCenter(Engine::Vector3::forward() * (distance * 0.5f));
    capsule->SetHeight(distance);
}

int& BuildingHider::Overlaps(EnvironmentBuilding& building) {
    // Buildings that went with their scene are dropped first.
    std::erase_if(m_overlaps, [](const auto& entry) { return !entry.first; });
    for (auto& [known, count] : m_overlaps) {
        if (known == &building) return count;
    }
    // The reference points into the vector, so it must be used at once: a later call can erase or
    // add entries and leave it dangling.
    return m_overlaps.emplace_back(Engine::Ref<EnvironmentBuilding>(&building), 0).second;
}

void BuildingHider::OnTriggerEnter(Engine::Collider& other) {
    EnvironmentBuilding* building = other.GetComponentInParent<EnvironmentBuilding>();
    if (!building) return;
    // With two colliders of one building passing through, the count goes 1, 2, 1, 0: hidden at the
    // first entry, shown at the last exit.
    if (Overlaps(*building)++ == 0) building->Hide();
}

void BuildingHider::OnTriggerExit(Engine::Collider& other) {
    EnvironmentBuilding* building = other.GetComponentInParent<EnvironmentBuilding>();
    if (!building) return;
    int& count = Overlaps(*building);
    if (count == 0) return;  // entered before the count was kept (or never)
    if (--count == 0) building->Show();
}
