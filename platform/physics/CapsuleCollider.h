#pragma once

#include "platform/physics/PhysicsCollider.h"

namespace Engine {

// A capsule: a cylinder with a half ball on each end, along one axis of its
// object (0 x, 1 y, 2 z). The height runs end to end, caps included; a
// height below twice the radius gives a ball. Centre and height may change
// every step (a capsule stretched between two objects).
class CapsuleCollider final : public PhysicsCollider {
public:
    static void RegisterType();

    const Vector3& center() const { return m_center; }
    void SetCenter(const Vector3& center) {
        m_center = center;
        NoteEdit();
    }
    float radius() const { return m_radius; }
    void SetRadius(float radius) {
        m_radius = radius;
        NoteEdit();
    }
    float height() const { return m_height; }
    void SetHeight(float height) {
        m_height = height;
        NoteEdit();
    }
    int direction() const { return m_direction; }
    // Values other than 0, 1 and 2 count as 1 (y).
    void SetDirection(int direction) {
        m_direction = direction;
        NoteEdit();
    }

    ColliderShape shape() const override;

private:
    Vector3 m_center;
    float m_radius = 0.5f;
    float m_height = 2.0f;
    int m_direction = 1;
};

}  // namespace Engine
