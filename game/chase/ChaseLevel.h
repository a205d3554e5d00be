#pragma once

#include "gameplay/motion/Spline.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Vector3.h"

#include <cstdint>

class CarChaseAnalytics;
class CarPlayer;
class EndOfLevelTrigger;

// The root of a chase scene: its road and helicopter splines, the lane
// width, the end trigger, the helicopter's drop point and the player car.
// When it is created it finds the player car below it, adds the chase's
// record builder to its object and tells the game manager it is there
// (GameManager::OnChaseLevelLoaded), which makes it the level every car,
// spawner and camera reads. With a random seed set it also restarts
// Engine::Random from it first, so the spawners lay out the same traffic
// every play (tests, autoplay).
class ChaseLevel : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "ChaseLevel";
    static void RegisterType();

    static constexpr float DEFAULT_LANE_OFFSET = 10.0f;

    void OnCreate() override;

    ZBGameplay::Spline* TrackSpline() const { return m_trackSpline.Get(); }
    ZBGameplay::Spline* HelicopterSpline() const { return m_helicopterSpline.Get(); }
    // Half the distance between the two lanes' centre lines.
    float LaneOffset() const { return m_laneOffset; }
    EndOfLevelTrigger* EndTrigger() const { return m_endOfLevelTrigger.Get(); }
    // How far the player car can drive along the track: the end trigger's
    // track length; 0 without a trigger.
    float TraversableTrackLength() const;
    // The drop point's world position and forward axis (zero and world
    // forward without one).
    Engine::Vector3 HelicopterDropPoint() const;
    Engine::Vector3 HelicopterDropPointForward() const;
    CarPlayer* Player() const { return m_player.Get(); }
    void SetPlayer(CarPlayer* player);

    // The car manager's player car's place along the track; 0 until there
    // is a car manager with a player car.
    static float PlayerTrackPosition();

    CarChaseAnalytics* carChaseAnalytics() const { return m_carChaseAnalytics.Get(); }
    // 0: the traffic differs from play to play.
    int32_t RandomSeed() const { return m_randomSeed; }

private:
    Engine::Ref<ZBGameplay::Spline> m_trackSpline;
    Engine::Ref<ZBGameplay::Spline> m_helicopterSpline;
    float m_laneOffset = DEFAULT_LANE_OFFSET;
    Engine::Ref<EndOfLevelTrigger> m_endOfLevelTrigger;
    Engine::Ref<Engine::GameObject> m_helicopterDropPoint;
    int32_t m_randomSeed = 0;
    Engine::Ref<CarChaseAnalytics> m_carChaseAnalytics;
    Engine::Ref<CarPlayer> m_player;
};
