/*
 * Ties a collider's life to the physics world: enabling adds it, disabling removes it, and a new
 * parent makes the world look for its body again. Also keeps the last world box.
 */
#include "platform/physics/PhysicsCollider.h"

#include "platform/physics/PhysicsWorld.h"

namespace Engine {

void PhysicsCollider::OnEnable() {
    PhysicsWorld::Instance().Add(*this);
}

void PhysicsCollider::OnDisable() {
    // Existing() and not Instance(): a collider disabled during teardown must not make or reach a
    // world that is gone.
    if (PhysicsWorld* world = PhysicsWorld::Existing()) world->Remove(*this);
}

void PhysicsCollider::OnTransformParentChanged() {
    if (!isActiveAndEnabled()) return;
    if (PhysicsWorld* world = PhysicsWorld::Existing()) world->HierarchyChanged(transform());
}

Bounds PhysicsCollider::bounds() const {
    if (!IsAlive()) return {};
    const Transform& t = transform();
    const std::uint64_t stamp = t.changeStamp();
    const std::uint64_t edits = Collider::edits();
    // The box is reused only if transform, stamp and edit count all match.
    if (m_boundsOf == &t && m_boundsStamp == stamp && m_boundsEdits == edits) return m_bounds;
    const ColliderShape s = shape();
    const Bounds b = s.WorldBounds(t);
    // A mesh can be edited in place, with no setting changed: never kept.
    if (s.kind == ColliderShape::Kind::ConvexMesh) {
        m_boundsOf = nullptr;
        return b;
    }
    m_bounds = b;
    m_boundsOf = &t;
    m_boundsStamp = stamp;
    m_boundsEdits = edits;
    return b;
}

}  // namespace Engine
