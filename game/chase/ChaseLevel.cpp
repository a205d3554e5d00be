/*
 * Prepares the root of a chase scene and answers questions about its end trigger, drop point and
 * player car, with a fallback value when one of them is absent. Creation runs in a set order: the
 * random seed, the player car, the analytics component, and last the call to the game manager, so
 * the level is filled in by the time the manager hears of it.
 */
#include "game/chase/ChaseLevel.h"

#include "game/chase/CarChaseAnalytics.h"
#include "game/chase/CarManager.h"
#include "game/chase/CarPlayer.h"
#include "game/chase/EndOfLevelTrigger.h"
#include "game/flow/GameManager.h"
#include "gameplay/motion/Spline.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Random.h"
#include "platform/engine/Transform.h"

void ChaseLevel::RegisterType() {
    Engine::ComponentRegistry::Register<ChaseLevel>(TYPE_NAME)
        .Field("m_trackSpline", &ChaseLevel::m_trackSpline)
        .Field("m_helicopterSpline", &ChaseLevel::m_helicopterSpline)
        .Field("m_laneOffset", &ChaseLevel::m_laneOffset)
        .Field("m_endOfLevelTrigger", &ChaseLevel::m_endOfLevelTrigger)
        .Field("m_helicopterDropPoint", &ChaseLevel::m_helicopterDropPoint)
        .Field("m_randomSeed", &ChaseLevel::m_randomSeed);
}

// Seed 0 leaves the random generator as it is. A negative seed is valid and wraps to unsigned: -1
// becomes 4294967295.
void ChaseLevel::OnCreate() {
    // Before any spawner's first frame draws a gap.
    if (m_randomSeed != 0) Engine::Random::InitState(static_cast<std::uint32_t>(m_randomSeed));
    m_player = GetComponentInChildren<CarPlayer>(true);
    m_carChaseAnalytics = gameObject().AddComponent<CarChaseAnalytics>();
    // Only a running game hears of it: a chase scene alone starts no game.
    if (GameManager::Exist()) GameManager::Instance()->OnChaseLevelLoaded(this);
}

float ChaseLevel::TraversableTrackLength() const {
    const EndOfLevelTrigger* trigger = m_endOfLevelTrigger.Get();
    return trigger ? trigger->TrackLength() : 0.0f;
}

Engine::Vector3 ChaseLevel::HelicopterDropPoint() const {
    const Engine::GameObject* point = m_helicopterDropPoint.Get();
    return point ? point->transform().position() : Engine::Vector3::zero();
}

Engine::Vector3 ChaseLevel::HelicopterDropPointForward() const {
    const Engine::GameObject* point = m_helicopterDropPoint.Get();
    return point ? point->transform().forward() : Engine::Vector3::forward();
}

float ChaseLevel::PlayerTrackPosition() {
    // Never makes a car manager: the progress bar asks every frame.
    if (!CarManager::Exist()) return 0.0f;
    const CarPlayer* car = CarManager::Instance()->playersCar();
    return car ? car->DistanceAlongTrack() : 0.0f;
}

// Replaces the car found at creation. The car manager is not told, and PlayerTrackPosition goes on
// reading the manager's car, not this one.
void ChaseLevel::SetPlayer(CarPlayer* player) {
    m_player = player;
}
