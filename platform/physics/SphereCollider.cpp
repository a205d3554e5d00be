/*
 * Describes a ball without the object's scale, which BuildShape applies.
 */
#include "platform/physics/SphereCollider.h"

namespace Engine {

ColliderShape SphereCollider::shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Sphere;
    s.center = m_center;
    s.radius = m_radius;
    return s;
}

}  // namespace Engine
