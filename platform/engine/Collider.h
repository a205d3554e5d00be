#pragma once

#include "platform/engine/Bounds.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Vector3.h"

#include <cstdint>
#include <vector>

namespace Engine {

class GameObject;
class PhysicsWorld;
class Rigidbody;

// Base of the physics shapes. Physics reports contacts between colliders
// through Contacts; a trigger reports overlaps and does not collide. The
// shapes themselves (box, sphere, capsule, mesh) live in platform/physics;
// a plain Collider has no shape and never touches anything.
class Collider : public Component {
public:
    bool isTrigger() const { return m_isTrigger; }
    // Takes effect at the next physics step or cast; overlaps of the old
    // kind end then.
    void SetTrigger(bool trigger) {
        m_isTrigger = trigger;
        NoteEdit();
    }

    // Counts, process-wide, the edits of what physics reads of colliders and
    // bodies besides their poses (their setters, and fields written from
    // files or copies), so that its world can tell when only poses changed.
    static std::uint64_t edits() { return s_edits; }
    static void NoteEdit() { ++s_edits; }

    // The world-space box around the shape; a plain collider gives an empty
    // box at its object's position.
    virtual Bounds bounds() const;

    // The Rigidbody that moves it (on its object or the nearest one above),
    // as physics sees it while the collider is enabled; null otherwise.
    Rigidbody* attachedRigidbody() const { return m_attachedRigidbody; }

protected:
    // Protected so that each shape's registration can name it as a field.
    bool m_isTrigger = false;

private:
    friend class PhysicsWorld;

    static inline std::uint64_t s_edits = 0;

    // Kept by physics, cleared when the body or this collider leaves it.
    Rigidbody* m_attachedRigidbody = nullptr;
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
