#pragma once

#include "platform/engine/Collider.h"
#include "platform/physics/ColliderShape.h"

#include <cstdint>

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

    // Kept until the pose (its transform or one above) or a collider setting
    // changes: a thousand traffic cars ask for the player's box every step.
    Bounds bounds() const override;

    // The shape as it stands now.
    virtual ColliderShape shape() const = 0;

private:
    mutable Bounds m_bounds;
    // What the kept box was worked out for; a copy's transform is another.
    mutable const Transform* m_boundsOf = nullptr;
    mutable std::uint64_t m_boundsStamp = 0;
    mutable std::uint64_t m_boundsEdits = 0;
};

}  // namespace Engine
