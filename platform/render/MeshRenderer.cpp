#include "platform/render/MeshRenderer.h"

#include "platform/engine/GameObject.h"
#include "platform/render/MeshFilter.h"

#include <cmath>

namespace Engine {

Bounds MeshRenderer::LocalBounds(Primitive primitive) {
    return Mesh::Get(primitive)->bounds();
}

MeshPtr MeshRenderer::mesh() const {
    // A filter whose file did not load draws nothing, not a stand-in shape.
    if (const MeshFilter* filter = GetComponent<MeshFilter>()) return filter->mesh();
    return Mesh::Get(m_primitive);
}

Bounds MeshRenderer::bounds() const {
    const MeshPtr drawn = mesh();
    const Bounds local = drawn ? drawn->bounds() : Bounds();
    const Matrix4x4 m = transform().localToWorldMatrix();
    // The transformed box's extents: the absolute matrix times the local extents.
    Vector3 extents;
    for (int row = 0; row < 3; ++row) {
        extents[row] = std::fabs(m(row, 0)) * local.extents.x +
                       std::fabs(m(row, 1)) * local.extents.y +
                       std::fabs(m(row, 2)) * local.extents.z;
    }
    Bounds b;
    b.center = m.MultiplyPoint3x4(local.center);
    b.extents = extents;
    return b;
}

}  // namespace Engine
