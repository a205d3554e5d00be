#include "platform/physics/PhysicsCollider.h"

#include "platform/physics/PhysicsWorld.h"

namespace Engine {

void PhysicsCollider::OnEnable() {
    PhysicsWorld::Instance().Add(*this);
}

void PhysicsCollider::OnDisable() {
    if (PhysicsWorld* world = PhysicsWorld::Existing()) world->Remove(*this);
}

void PhysicsCollider::OnTransformParentChanged() {
    if (!isActiveAndEnabled()) return;
    if (PhysicsWorld* world = PhysicsWorld::Existing()) world->HierarchyChanged();
}

Bounds PhysicsCollider::bounds() const {
    if (!IsAlive()) return {};
    return shape().WorldBounds(transform());
}

}  // namespace Engine
