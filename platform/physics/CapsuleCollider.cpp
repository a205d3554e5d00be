/*
 * Packs the capsule's settings into a plain shape description, turning an axis outside 0 to 2 into
 * y.
 */
#include "platform/physics/CapsuleCollider.h"

namespace Engine {

ColliderShape CapsuleCollider::shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Capsule;
    s.center = m_center;
    s.radius = m_radius;
    s.height = m_height;
    s.direction = m_direction >= 0 && m_direction <= 2 ? m_direction : 1;
    return s;
}

}  // namespace Engine
