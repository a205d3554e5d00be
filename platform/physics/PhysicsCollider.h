#pragma once

#include "platform/engine/Collider.h"
#include "platform/physics/ColliderShape.h"

namespace Engine {

// Base of the colliders that have a shape (box, sphere, capsule, mesh):
// while enabled on an active object it is in the physics world, and its
// shape, trigger switch and pose are read again before every step and cast.
// Disabling or destroying it ends its overlaps (exits are sent) and takes it
// out of the world.
class PhysicsCollider : public Collider {
public:
    void OnEnable() override;
    void OnDisable() override;
    void OnTransformParentChanged() override;

    Bounds bounds() const override;

    // The shape as it stands now.
    virtual ColliderShape shape() const = 0;
};

}  // namespace Engine
