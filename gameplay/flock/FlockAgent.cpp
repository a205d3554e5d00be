/*
 * Turns the flock's state into one velocity per frame for an agent's body. OnUpdate gets the wish
 * from FlockVelocity, which reads leader, push and weights from the FlockManager singleton, then
 * shortens it to the speed limit and hands it to the body. With no manager the velocity is zero.
 */
#include "gameplay/flock/FlockAgent.h"

#include "core/Debugger.h"
#include "gameplay/flock/FlockManager.h"
#include "platform/engine/Mathf.h"
#include "platform/engine/Random.h"
#include "platform/engine/Transform.h"

#include <fmt/format.h>

namespace ZBGameplay {

void FlockAgent::OnCreate() {
    m_rigidbody = GetComponent<VelocityBody>();
}

void FlockAgent::OnFirstFrame() {
    // Scales only the push, so agents keep slightly different spacing. A weighting set before the
    // first frame is overwritten here.
    m_personalSpaceWeighting = Engine::Mathf::Lerp(0.8f, 1.25f, Engine::Random::value());
}

Engine::Vector3 FlockAgent::Position() const {
    if (const VelocityBody* body = m_rigidbody.Get()) return body->position();
    return transform().position();
}

float FlockAgent::AttractionStrength(float distance, float minRange, float maxRange) {
    // Equal ranges: nothing below the range, full strength from it on.
    if (maxRange <= minRange) return distance >= minRange ? 1.0f : 0.0f;
    // With ranges 2 and 8, a leader 5 away gives (5 - 2) / (8 - 2) = 0.5.
    return Engine::Mathf::Clamp01((distance - minRange) / (maxRange - minRange));
}

Engine::Vector3 FlockAgent::FlockVelocity() const {
    const FlockManager* manager = FlockManager::Instance();
    if (!manager) return Engine::Vector3::zero();
    const Engine::Vector3 leaderVelocity = manager->GetLeaderVelocity();
    const Engine::Vector3 repulsion = manager->CumulativeRepulsiveForce(*this);
    float wR = manager->repulsionWeighting();
    const float wV = manager->velocityMatchWeighting();
    const float wA = manager->attractionWeighting();

    Engine::Vector3 attraction;
    if (m_followMode == DONT_MOVE_TOWARDS_LEADER) {
        // A repulsion weight of 2.0 becomes 0.1, and attraction stays zero.
        wR *= 0.05f;
    } else if (const VelocityBody* leader = manager->GetLeader()) {
        const Engine::Vector3 toLeader = FlockManager::FlatOffset(Position(), leader->position());
        const float strength = AttractionStrength(
            toLeader.magnitude(), manager->minAttractionRange(), manager->maxAttractionRange());
        // The direction has length 1, so distance acts only through the strength. At strength 0.5
        // and weight 46.8 the pull is 23.4, more than the default top speed of 10, which is why
        // OnUpdate limits the sum.
        attraction = toLeader.normalized() * strength;
    }
    return leaderVelocity * wV + attraction * wA + repulsion * (wR * m_personalSpaceWeighting);
}

void FlockAgent::OnUpdate() {
    Engine::Vector3 velocity;
    if (m_canMove) {
        const FlockManager* manager = FlockManager::Instance();
        velocity = Engine::Vector3::ClampMagnitude(FlockVelocity(),
                                                   manager ? manager->MaxVelocity() : 0.0f);
        m_lastKnownVelocity = velocity;
    }
    ZBCore::Debugger::Log(fmt::format("FlockAgent {}: velocity ({}, {}, {})", m_idNumber,
                                      velocity.x, velocity.y, velocity.z),
                          ZBCore::Debugger::MESSAGE, this);
    if (VelocityBody* body = m_rigidbody.Get()) body->SetVelocity(velocity);
}

}  // namespace ZBGameplay
