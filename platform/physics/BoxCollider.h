#pragma once

#include "platform/physics/PhysicsCollider.h"

namespace Engine {

// A box: its centre and its full size along each axis, in its object's own
// space (the object's scale multiplies both).
class BoxCollider final : public PhysicsCollider {
public:
    static void RegisterType();

    const Vector3& center() const { return m_center; }
    void SetCenter(const Vector3& center) {
        m_center = center;
        NoteEdit();
    }
    const Vector3& size() const { return m_size; }
    // Negative sizes count as their magnitude.
    void SetSize(const Vector3& size) {
        m_size = size;
        NoteEdit();
    }

    ColliderShape shape() const override;

private:
    Vector3 m_center;
    Vector3 m_size{1.0f, 1.0f, 1.0f};
};

}  // namespace Engine
