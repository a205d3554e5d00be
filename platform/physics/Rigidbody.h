#pragma once

#include "platform/engine/Collider.h"
#include "platform/engine/Component.h"
#include "platform/engine/Vector3.h"

namespace Engine {

// How AddForce changes a body's motion: Force (mass × length / s²) and
// Acceleration (length / s²) act through the next step; Impulse (mass ×
// length / s) and VelocityChange (length / s) change the velocity at once.
enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

// Makes its object (and the colliders on it and below it that have no body
// of their own) move under physics. A dynamic body falls under gravity,
// collides, and has its pose written back to its transform after each
// step; a kinematic body follows its transform instead (moved or teleported
// by the game before the step) and pushes dynamic bodies aside. The body's
// origin is its object's position. Velocities and forces set between steps
// take effect at the next step; kinematic bodies ignore them.
class Rigidbody final : public Component {
public:
    static void RegisterType();

    void OnEnable() override;
    void OnDisable() override;
    void OnTransformParentChanged() override;

    float mass() const { return m_mass; }
    // Values that are not positive and finite are refused (logged).
    void SetMass(float mass);
    bool isKinematic() const { return m_isKinematic; }
    void SetKinematic(bool kinematic) {
        m_isKinematic = kinematic;
        Collider::NoteEdit();
    }
    bool useGravity() const { return m_useGravity; }
    void SetUseGravity(bool useGravity) {
        m_useGravity = useGravity;
        Collider::NoteEdit();
    }
    float drag() const { return m_drag; }
    void SetDrag(float drag) {
        m_drag = drag;
        Collider::NoteEdit();
    }
    float angularDrag() const { return m_angularDrag; }
    void SetAngularDrag(float drag) {
        m_angularDrag = drag;
        Collider::NoteEdit();
    }

    // World-space, as of the last step or the last set.
    const Vector3& velocity() const { return m_velocity; }
    void SetVelocity(const Vector3& velocity) { m_velocity = velocity; }
    // Radians per second about each world axis.
    const Vector3& angularVelocity() const { return m_angularVelocity; }
    void SetAngularVelocity(const Vector3& velocity) { m_angularVelocity = velocity; }

    // Ignored by kinematic bodies.
    void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);

    // Resting and left out of the simulation until something touches it,
    // its velocity is set or it is pushed.
    bool IsSleeping() const { return m_sleeping; }

private:
    friend class PhysicsWorld;

    float m_mass = 1.0f;
    float m_drag = 0.0f;
    float m_angularDrag = 0.05f;
    bool m_useGravity = true;
    bool m_isKinematic = false;
    Vector3 m_velocity;
    Vector3 m_angularVelocity;
    Vector3 m_force;  // summed until the next step
    bool m_sleeping = false;
};

}  // namespace Engine
