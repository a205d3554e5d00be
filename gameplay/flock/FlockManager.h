#pragma once

#include "core/Utils/MonoSingleton.h"
#include "gameplay/flock/VelocityBody.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Vector3.h"

#include <functional>
#include <vector>

namespace ZBGameplay {

class FlockAgent;

// A flock on the ground plane: a leader body and the registered agents,
// each of which steers itself every frame (FlockAgent) from the leader's
// velocity, a pull toward the leader and a push away from close agents.
// Distances are flat: the vertical part of every offset is left out.
//
// Life cycle: a scene singleton (MonoSingleton); Init does nothing. Main
// thread only.
class FlockManager final : public ZBCore::Utils::MonoSingleton<FlockManager> {
public:
    static constexpr const char* TYPE_NAME = "ZBGameplay.FlockManager";
    static void RegisterType();

    using CanAgentDoSomething = std::function<bool(FlockAgent& agent)>;

    void RegisterLeader(VelocityBody* body) { m_leader = body; }
    VelocityBody* GetLeader() const { return m_leader.Get(); }
    Engine::Vector3 GetLeaderVelocity() const;

    // Gives the agent its object's instance id; the new number of agents.
    std::int32_t RegisterFlockAgent(FlockAgent* agent);
    void ClearAgentList() { m_flockAgentPawns.clear(); }
    std::int32_t SizeOfFlock() const { return static_cast<std::int32_t>(m_flockAgentPawns.size()); }

    float RepulsiveForce(float distance) const { return m_repulsiveRange / distance; }
    // The push on `fromAgent` from every other agent within 10 × the
    // repulsive range; an agent at the very same flat place pushes nothing.
    Engine::Vector3 CumulativeRepulsiveForce(const FlockAgent& fromAgent) const;
    FlockAgent* GetClosestAgent(const FlockAgent& fromAgent) const;
    // `radius` is compared with squared distances as it is.
    FlockAgent* GetClosestAgentThatCanDoSomething(const FlockAgent& fromAgent,
                                                  const CanAgentDoSomething& canDoDelegate,
                                                  float radius) const;

    float MaxVelocity() const { return m_maxVelocity; }
    float repulsionWeighting() const { return m_repulsionWeighting; }
    float velocityMatchWeighting() const { return m_velocityMatchWeighting; }
    float attractionWeighting() const { return m_attractionWeighting; }
    float minAttractionRange() const { return m_minAttractionRange; }
    float maxAttractionRange() const { return m_maxAttractionRange; }

    // The flat offset from `from` to `to`.
    static Engine::Vector3 FlatOffset(const Engine::Vector3& from, const Engine::Vector3& to);

protected:
    void Init() override {}

private:
    friend class FlockAgent;

    float m_repulsiveRange = 1.5f;
    float m_minAttractionRange = 2.0f;
    float m_maxAttractionRange = 8.0f;
    float m_repulsionWeighting = 2.0f;
    float m_velocityMatchWeighting = 0.5f;
    float m_attractionWeighting = 46.8f;
    float m_maxVelocity = 10.0f;
    Engine::Ref<VelocityBody> m_leader;
    std::vector<Engine::Ref<FlockAgent>> m_flockAgentPawns;
};

}  // namespace ZBGameplay
