#pragma once

#include "platform/engine/Quaternion.h"
#include "platform/engine/RuntimeSystem.h"
#include "platform/engine/Vector3.h"
#include "platform/physics/Physics.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace Engine {

class Collider;
class GameObject;
class PhysicsCollider;
class Rigidbody;
class Transform;

// The Bullet world behind Physics, and physics' part of the frame
// (SystemPriority::PHYSICS): after the components' fixed updates, once per
// fixed step, it
//   1. syncs: bodies and colliders follow what changed since the last step
//      (shape, trigger switch, kinematic switch, mass; the poses of
//      kinematic bodies and body-less colliders, teleports included; a
//      dynamic body moved by the game starts again from there; velocities
//      and forces set on the bodies);
//   2. steps Bullet by the fixed delta time;
//   3. writes the poses and velocities of dynamic bodies back;
//   4. reports what began and ended touching in the step's narrow phase
//      (exact shapes, not their bounding boxes), through Contacts, to both
//      colliders' objects, and to their bodies' objects when those are
//      others: trigger enter and exit when either is a trigger, collision
//      enter and exit (with the contact points) between solid ones, each
//      once.
// A collider joins when it is enabled on an active object and leaves when it
// is disabled or destroyed (its overlaps end, with exits, at once). It joins
// the frame when the first collider or body is enabled; an engine reset
// drops every body and collider and puts the settings back. Main thread.
class PhysicsWorld final : public RuntimeSystem {
public:
    static constexpr float DEFAULT_GRAVITY_Y = -9.81f;

    static PhysicsWorld& Instance();
    // Made and not yet torn down (for callers that must not make it).
    static PhysicsWorld* Existing();

    void Add(PhysicsCollider& collider);
    void Remove(PhysicsCollider& collider);
    void Add(Rigidbody& body);
    void Remove(Rigidbody& body);
    // A parent changed: the colliders on and below `moved` may belong to
    // other bodies now (no other collider can).
    void HierarchyChanged(const Transform& moved);

    void SyncTransforms();
    // One step of `dt` seconds, as a fixed step runs it.
    void Step(float dt);

    std::size_t colliderCount() const;
    std::size_t bodyCount() const;
    // Pairs touching as of the last step (or less, after removals).
    std::size_t contactCount() const;

    const Vector3& gravity() const { return m_gravity; }
    void SetGravity(const Vector3& gravity) { m_gravity = gravity; }
    bool queriesHitTriggers() const { return m_queriesHitTriggers; }
    void SetQueriesHitTriggers(bool hit) { m_queriesHitTriggers = hit; }

    bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                 float maxDistance, std::uint32_t layerMask, QueryTriggerInteraction triggers,
                 const GameObject* ignore);
    bool SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                    float maxDistance, std::uint32_t layerMask, QueryTriggerInteraction triggers,
                    const GameObject* ignore);
    std::vector<Collider*> OverlapSphere(const Vector3& center, float radius,
                                         std::uint32_t layerMask, QueryTriggerInteraction triggers,
                                         const GameObject* ignore);
    bool ComputePenetration(const PhysicsCollider& a, const Vector3& positionA,
                            const Quaternion& rotationA, const PhysicsCollider& b,
                            const Vector3& positionB, const Quaternion& rotationB,
                            Vector3& direction, float& distance);

    void OnFixedStep() override;
    void OnReset() override;

    struct Impl;

private:
    PhysicsWorld();
    ~PhysicsWorld() override;

    // What the world keeps on the components (they befriend this class only).
    static void SetAttached(Collider& collider, Rigidbody* body);
    static Vector3 TakeForce(Rigidbody& body);
    static void SetSleeping(Rigidbody& body, bool sleeping);

    std::unique_ptr<Impl> m_impl;
    Vector3 m_gravity{0.0f, DEFAULT_GRAVITY_Y, 0.0f};
    bool m_queriesHitTriggers = true;
};

}  // namespace Engine
