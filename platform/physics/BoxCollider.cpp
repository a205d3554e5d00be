/*
 * Packs a box collider's centre and size, unscaled, into a ColliderShape.
 */
#include "platform/physics/BoxCollider.h"

namespace Engine {

ColliderShape BoxCollider::shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Box;
    s.center = m_center;
    s.size = m_size;
    return s;
}

}  // namespace Engine
