#pragma once

#include "platform/physics/PhysicsCollider.h"

namespace Engine {

// A ball: its centre in its object's own space and its radius, scaled by
// the largest of the object's scale factors.
class SphereCollider final : public PhysicsCollider {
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

    ColliderShape shape() const override;

private:
    Vector3 m_center;
    float m_radius = 0.5f;
};

}  // namespace Engine
