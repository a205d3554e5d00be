#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

class CarChaseAnalytics;

// The root of a chase scene; when it is created it adds the chase's record
// builder to its object and tells the game manager it is there
// (GameManager::OnChaseLevelLoaded).
class ChaseLevel : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "ChaseLevel";
    static void RegisterType();

    void OnCreate() override;

    // How far the player car can drive along the track; 0 until the chase
    // has a track.
    float TraversableTrackLength() const { return 0.0f; }
    // The player car's place along the track; 0 until there is a car manager
    // with a player car.
    static float PlayerTrackPosition() { return 0.0f; }

    CarChaseAnalytics* carChaseAnalytics() const { return m_carChaseAnalytics.Get(); }

private:
    Engine::Ref<CarChaseAnalytics> m_carChaseAnalytics;
};
