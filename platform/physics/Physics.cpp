/*
 * Gives game code static access to the one physics world, where the settings, colliders and bodies
 * are kept. Calls go through PhysicsWorld::Instance(), so the first one, even a plain read, makes
 * the world and adds it to the runtime's systems. ComputePenetration alone does some work before
 * forwarding: it narrows the general colliders to those with a shape.
 */
#include "platform/physics/Physics.h"

#include "platform/physics/PhysicsCollider.h"
#include "platform/physics/PhysicsWorld.h"

namespace Engine {

Vector3 Physics::gravity() {
    return PhysicsWorld::Instance().gravity();
}

// Queued rather than applied: the world stores the value and hands it to Bullet at the start of
// its next step.
void Physics::SetGravity(const Vector3& gravity) {
    PhysicsWorld::Instance().SetGravity(gravity);
}

bool Physics::queriesHitTriggers() {
    return PhysicsWorld::Instance().queriesHitTriggers();
}

// Changes the answer for queries passed UseGlobal; Ignore and Collide do not depend on it.
void Physics::SetQueriesHitTriggers(bool hit) {
    PhysicsWorld::Instance().SetQueriesHitTriggers(hit);
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                      float maxDistance, std::uint32_t layerMask, QueryTriggerInteraction triggers,
                      const GameObject* ignore) {
    return PhysicsWorld::Instance().Raycast(origin, direction, hit, maxDistance, layerMask,
                                            triggers, ignore);
}

bool Physics::SphereCast(const Vector3& origin, float radius, const Vector3& direction,
                         RaycastHit& hit, float maxDistance, std::uint32_t layerMask,
                         QueryTriggerInteraction triggers, const GameObject* ignore) {
    return PhysicsWorld::Instance().SphereCast(origin, radius, direction, hit, maxDistance,
                                               layerMask, triggers, ignore);
}

std::vector<Collider*> Physics::OverlapSphere(const Vector3& center, float radius,
                                              std::uint32_t layerMask,
                                              QueryTriggerInteraction triggers,
                                              const GameObject* ignore) {
    return PhysicsWorld::Instance().OverlapSphere(center, radius, layerMask, triggers, ignore);
}

bool Physics::ComputePenetration(const Collider& colliderA, const Vector3& positionA,
                                 const Quaternion& rotationA, const Collider& colliderB,
                                 const Vector3& positionB, const Quaternion& rotationB,
                                 Vector3& direction, float& distance) {
    // Cleared before the checks, so the early return leaves zeros and not the caller's old values.
    direction = Vector3::zero();
    distance = 0.0f;
    // Only the physics shapes have a volume; a plain collider touches nothing.
    const auto* a = dynamic_cast<const PhysicsCollider*>(&colliderA);
    // The pointer form of dynamic_cast gives null for another type, where a reference cast would
    // throw.
    const auto* b = dynamic_cast<const PhysicsCollider*>(&colliderB);
    // The type is tested before IsAlive, which needs a non-null pointer.
    if (!a || !b || !a->IsAlive() || !b->IsAlive()) return false;
    return PhysicsWorld::Instance().ComputePenetration(*a, positionA, rotationA, *b, positionB,
                                                       rotationB, direction, distance);
}

void Physics::SyncTransforms() {
    PhysicsWorld::Instance().SyncTransforms();
}

}  // namespace Engine
