#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Vector3.h"

#include <vector>

namespace Engine {

class GameObject;

// Base of the physics shapes. Physics reports contacts between colliders
// through Contacts; a trigger reports overlaps and does not collide.
class Collider : public Component {
public:
    bool isTrigger() const { return m_isTrigger; }
    void SetTrigger(bool trigger) { m_isTrigger = trigger; }

private:
    bool m_isTrigger = false;
};

struct ContactPoint {
    Vector3 point;
    Vector3 normal;
    float separation = 0.0f;
};

// What a collision callback receives about the other party.
struct Collision {
    Ref<Collider> collider;
    Ref<GameObject> gameObject;
    Vector3 relativeVelocity;
    Vector3 impulse;
    std::vector<ContactPoint> contacts;
};

}  // namespace Engine
