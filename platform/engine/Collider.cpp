/*
 * A live shapeless collider gets a zero-size box, a dead one default bounds.
 */
#include "platform/engine/Collider.h"

#include "platform/engine/Transform.h"

namespace Engine {

Bounds Collider::bounds() const {
    if (!IsAlive()) return {};
    return Bounds(transform().position(), Vector3::zero());
}

}  // namespace Engine
