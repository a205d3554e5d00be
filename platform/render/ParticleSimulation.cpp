/*
 * Keeps the list of enabled emitters and steps each one by the frame's delta time. The list holds
 * plain pointers and owns nothing, so an emitter has to be removed before it is destroyed.
 */
#include "platform/render/ParticleSimulation.h"

#include "platform/engine/Runtime.h"
#include "platform/engine/Time.h"
#include "platform/render/ParticleSystem.h"

#include <algorithm>

namespace Engine {

ParticleSimulation& ParticleSimulation::Instance() {
    // The lambda runs on the first call only, so the system is registered once.
    static ParticleSimulation* system = [] {
        static ParticleSimulation s;
        Runtime::AddSystem(s, SystemPriority::ANIMATION + 50);
        return &s;
    }();
    return *system;
}

void ParticleSimulation::Add(ParticleSystem& emitter) {
    if (std::find(m_emitters.begin(), m_emitters.end(), &emitter) == m_emitters.end())
        m_emitters.push_back(&emitter);
}

void ParticleSimulation::Remove(ParticleSystem& emitter) {
    std::erase(m_emitters, &emitter);
}

void ParticleSimulation::OnUpdate() {
    const float dt = Time::deltaTime();
    // By index: an emitter is never added or removed by a step, but stay safe.
    for (std::size_t i = 0; i < m_emitters.size(); ++i)
        m_emitters[i]->Step(dt);
}

}  // namespace Engine
