#pragma once

#include "gameplay/flock/VelocityBody.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Vector3.h"

namespace ZBGameplay {

// One member of the FlockManager's flock: every frame it sets its body's
// velocity to the leader's velocity match plus the pull toward the leader
// plus its share of the push from close agents, at most the manager's
// maximum speed; an agent that cannot move stands still and keeps its last
// velocity. In DONT_MOVE_TOWARDS_LEADER mode there is no pull and only 5 %
// of the push.
//
// Life cycle, as Engine::Component, and:
//   OnCreate      takes the body on its object;
//   OnFirstFrame  draws its personal space weighting (0.8 … 1.25);
//   OnUpdate      steers.
// Main thread only.
class FlockAgent final : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "ZBGameplay.FlockAgent";
    static void RegisterType();

    enum FollowMode : int { NORMAL = 0, DONT_MOVE_TOWARDS_LEADER = 1 };

    void OnCreate() override;
    void OnFirstFrame() override;
    void OnUpdate() override;

    void SetId(std::int32_t id) { m_idNumber = id; }
    std::int32_t id() const { return m_idNumber; }
    void SetCanMove(bool canMove) { m_canMove = canMove; }
    void SetFollowMode(FollowMode mode) { m_followMode = mode; }
    const Engine::Vector3& lastKnownVelocity() const { return m_lastKnownVelocity; }
    void SetPersonalSpaceWeighting(float weighting) { m_personalSpaceWeighting = weighting; }

    // The velocity the flock asks of it now, before the speed limit.
    Engine::Vector3 FlockVelocity() const;
    // Strength of the pull toward the leader at flat distance `distance`: 0
    // below the minimum range, 1 from the maximum on, linear between.
    static float AttractionStrength(float distance, float minRange, float maxRange);
    Engine::Vector3 Position() const;

private:
    float m_personalSpaceWeighting = 1.0f;
    bool m_canMove = true;
    Engine::Vector3 m_lastKnownVelocity;
    std::int32_t m_idNumber = 0;
    Engine::Ref<VelocityBody> m_rigidbody;
    FollowMode m_followMode = NORMAL;
};

}  // namespace ZBGameplay
