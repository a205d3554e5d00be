#pragma once

#include "platform/physics/PhysicsCollider.h"
#include "platform/render/Mesh.h"

namespace Engine {

// The convex hull of a mesh's vertices, in its object's own space: its own
// mesh, else the mesh of its object's MeshFilter. Without a mesh with
// vertices it touches nothing. Physics always uses the hull: a concave
// mesh (m_convex off) is not kept as triangles. Bullet's margin makes the
// hull about 4 cm larger all round.
class MeshCollider final : public PhysicsCollider {
public:
    static void RegisterType();

    const MeshPtr& sharedMesh() const { return m_mesh; }
    void SetSharedMesh(MeshPtr mesh) {
        m_mesh = std::move(mesh);
        NoteEdit();
    }
    bool convex() const { return m_convex; }
    void SetConvex(bool convex) {
        m_convex = convex;
        NoteEdit();
    }

    ColliderShape shape() const override;

private:
    MeshPtr m_mesh;
    bool m_convex = true;
};

}  // namespace Engine
