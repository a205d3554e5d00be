#pragma once

#include "platform/engine/RuntimeSystem.h"

#include <vector>

namespace Engine {

class ParticleSystem;

// Moves every enabled particle emitter once a frame (in the update phase,
// after the components' updates, by Time::deltaTime), whether or not a
// frame is drawn. It joins the frame when the first emitter is enabled.
class ParticleSimulation final : public RuntimeSystem {
public:
    static ParticleSimulation& Instance();

    void Add(ParticleSystem& emitter);
    void Remove(ParticleSystem& emitter);
    std::size_t emitterCount() const { return m_emitters.size(); }

    void OnUpdate() override;
    void OnReset() override { m_emitters.clear(); }

private:
    ParticleSimulation() = default;

    std::vector<ParticleSystem*> m_emitters;  // in the order they were enabled
};

}  // namespace Engine
