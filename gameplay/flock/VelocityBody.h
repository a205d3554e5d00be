#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Vector3.h"

namespace ZBGameplay {

// The physics body the flock reads and steers: a velocity on an object.
// It only holds the value (nothing moves the object by it); the physics
// layer's rigidbody takes its place once there is one.
class VelocityBody final : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "ZBGameplay.VelocityBody";
    static void RegisterType();

    const Engine::Vector3& velocity() const { return m_velocity; }
    void SetVelocity(const Engine::Vector3& velocity) { m_velocity = velocity; }
    Engine::Vector3 position() const;

private:
    Engine::Vector3 m_velocity;
};

}  // namespace ZBGameplay
