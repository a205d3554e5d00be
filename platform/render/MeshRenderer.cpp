#include "platform/render/MeshRenderer.h"

#include "platform/engine/GameObject.h"

namespace Engine {

Bounds MeshRenderer::LocalBounds(Primitive primitive) {
    switch (primitive) {
        case Primitive::Quad:
            return Bounds(Vector3::zero(), Vector3(1.0f, 1.0f, 0.0f));
        case Primitive::Cylinder:
            return Bounds(Vector3::zero(), Vector3(1.0f, 2.0f, 1.0f));
        case Primitive::Box:
        default:
            return Bounds(Vector3::zero(), Vector3::one());
    }
}

Bounds MeshRenderer::bounds() const {
    const Bounds local = LocalBounds(m_primitive);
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
