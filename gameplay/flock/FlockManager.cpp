/*
 * Answers the agents' questions about the flock by walking the whole list of registered agents on
 * each call. Entries are references that can come back null, so every walk skips those, along with
 * the asking agent. Nothing is cached between calls, so results follow the current positions.
 */
#include "gameplay/flock/FlockManager.h"

#include "gameplay/flock/FlockAgent.h"
#include "platform/engine/Transform.h"

#include <cmath>
#include <limits>

namespace ZBGameplay {

Engine::Vector3 VelocityBody::position() const {
    return transform().position();
}

Engine::Vector3 FlockManager::FlatOffset(const Engine::Vector3& from, const Engine::Vector3& to) {
    Engine::Vector3 offset = to - from;
    offset.y = 0.0f;
    return offset;
}

Engine::Vector3 FlockManager::GetLeaderVelocity() const {
    const VelocityBody* leader = m_leader.Get();
    return leader ? leader->velocity() : Engine::Vector3::zero();
}

std::int32_t FlockManager::RegisterFlockAgent(FlockAgent* agent) {
    if (agent) {
        // Register an agent once: a second call adds a second entry, which is counted and pushes
        // again. A null agent adds nothing, and the current size is returned.
        agent->SetId(static_cast<std::int32_t>(agent->gameObject().instanceId()));
        m_flockAgentPawns.emplace_back(agent);
    }
    return SizeOfFlock();
}

Engine::Vector3 FlockManager::CumulativeRepulsiveForce(const FlockAgent& fromAgent) const {
    Engine::Vector3 sum;
    const Engine::Vector3 here = fromAgent.Position();
    // Ten times the range, squared, to compare without a root: with range 1.5 the limit is 225, a
    // distance of 15.
    const float limit = 100.0f * m_repulsiveRange * m_repulsiveRange;
    for (const Engine::Ref<FlockAgent>& ref : m_flockAgentPawns) {
        const FlockAgent* other = ref.Get();
        if (!other || other == &fromAgent) continue;
        const Engine::Vector3 offset = FlatOffset(here, other->Position());
        const float squared = offset.sqrMagnitude();
        // At the very same place there is no direction to push in.
        if (squared >= limit || squared <= 0.0f) continue;
        const float distance = std::sqrt(squared);
        // Dividing by the distance makes the offset a unit direction, and subtracting it points
        // away from the other agent. With range 1.5, an agent 3 away pushes with 0.5.
        sum = sum - offset * (RepulsiveForce(distance) / distance);
    }
    return sum;
}

FlockAgent* FlockManager::GetClosestAgent(const FlockAgent& fromAgent) const {
    FlockAgent* best = nullptr;
    float bestDistance = std::numeric_limits<float>::infinity();
    const Engine::Vector3 here = fromAgent.Position();
    for (const Engine::Ref<FlockAgent>& ref : m_flockAgentPawns) {
        FlockAgent* other = ref.Get();
        if (!other || other == &fromAgent) continue;
        const float squared = FlatOffset(here, other->Position()).sqrMagnitude();
        // Squared distances order the same way as distances, so no root is needed. On a tie the
        // agent registered earlier stays.
        if (!best || squared < bestDistance) {
            best = other;
            bestDistance = squared;
        }
    }
    return best;
}

FlockAgent* FlockManager::GetClosestAgentThatCanDoSomething(
    const FlockAgent& fromAgent, const CanAgentDoSomething& canDoDelegate, float radius) const {
    FlockAgent* best = nullptr;
    float bestDistance = radius;
    const Engine::Vector3 here = fromAgent.Position();
    for (const Engine::Ref<FlockAgent>& ref : m_flockAgentPawns) {
        FlockAgent* other = ref.Get();
        // An empty delegate is tested before the call, because calling an empty std::function
        // throws; the result is then null.
        if (!other || other == &fromAgent || !canDoDelegate || !canDoDelegate(*other)) continue;
        const float squared = FlatOffset(here, other->Position()).sqrMagnitude();
        // Strictly less: an agent exactly at the limit is left out, and null is returned when none
        // is nearer.
        if (squared < bestDistance) {
            best = other;
            bestDistance = squared;
        }
    }
    return best;
}

}  // namespace ZBGameplay
