/*
 * Enters a body into the physics world and takes it out as it is enabled and disabled, and turns
 * pushes into a summed force or an immediate change of velocity.
 */
#include "platform/physics/Rigidbody.h"

#include "platform/device/Log.h"
#include "platform/physics/PhysicsWorld.h"

#include <cmath>

namespace Engine {

void Rigidbody::OnEnable() {
    PhysicsWorld::Instance().Add(*this);
}

void Rigidbody::OnDisable() {
    if (PhysicsWorld* world = PhysicsWorld::Existing()) world->Remove(*this);
}

void Rigidbody::OnTransformParentChanged() {
    if (!isActiveAndEnabled()) return;
    if (PhysicsWorld* world = PhysicsWorld::Existing()) world->HierarchyChanged(transform());
}

void Rigidbody::SetMass(float mass) {
    // An impulse is divided by the mass in AddForce, so a zero must not get in here.
    if (!(mass > 0.0f) || !std::isfinite(mass)) {
        Platform::Log::Warning("physics", "mass {} refused on '{}': it must be positive", mass,
                               name());
        return;
    }
    m_mass = mass;
    Collider::NoteEdit();
}

void Rigidbody::AddForce(const Vector3& force, ForceMode mode) {
    if (m_isKinematic) return;
    switch (mode) {
        case ForceMode::Force:
            m_force += force;
            break;
        case ForceMode::Acceleration:
            // With mass 2, an acceleration of 3 adds a force of 6, while an impulse of 3 adds 1.5
            // to the velocity.
            m_force += force * m_mass;
            break;
        case ForceMode::Impulse:
            m_velocity += force / m_mass;
            break;
        case ForceMode::VelocityChange:
            m_velocity += force;
            break;
    }
}

}  // namespace Engine
