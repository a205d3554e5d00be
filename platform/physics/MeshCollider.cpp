/*
 * Describes the collider by its own mesh, else its MeshFilter's, with the version that makes a
 * changed mesh compare unequal.
 */
#include "platform/physics/MeshCollider.h"

#include "platform/render/MeshFilter.h"

namespace Engine {

ColliderShape MeshCollider::shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::ConvexMesh;
    s.mesh = m_mesh;
    if (!s.mesh)
        if (const auto* filter = GetComponent<MeshFilter>()) s.mesh = filter->mesh();
    if (s.mesh) s.meshVersion = s.mesh->version();
    return s;
}

}  // namespace Engine
