/*
 * Decides which mesh an object shows, where its box lies in the world, and what goes into the draw
 * list. Both the bounds and the drawing ask mesh() for the shape, so they agree on it. Opaque and
 * see-through parts are added as separate entries that share one model matrix.
 */
#include "platform/render/MeshRenderer.h"

#include "platform/engine/GameObject.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/WorldDrawList.h"

#include <algorithm>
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
        // A cube with half-sides 0.5 turned 45 degrees about Z gets 0.707 * 0.5 + 0.707 * 0.5 =
        // 0.707 on X. Without the absolute values, opposite signs would cancel and shrink the box.
        extents[row] = std::fabs(m(row, 0)) * local.extents.x +
                       std::fabs(m(row, 1)) * local.extents.y +
                       std::fabs(m(row, 2)) * local.extents.z;
    }
    Bounds b;
    b.center = m.MultiplyPoint3x4(local.center);
    b.extents = extents;
    return b;
}

void MeshRenderer::PopulateDrawList(WorldDrawList& list, const WorldView&) const {
    const MeshPtr drawn = mesh();
    if (!drawn) return;
    const Material* material = sharedMaterial();
    WorldSurface surface;
    surface.texture = material ? material->mainTexture() : nullptr;
    surface.flipV = true;
    surface.emission = material ? material->emission() : Color::clear();
    surface.color = materialColor();
    const Matrix4x4 model = transform().localToWorldMatrix();
    // Its see-through parts (a see-through material, or sub-meshes whose colour is) wait for
    // the transparent pass.
    if (material && material->transparent()) {
        surface.blended = true;
        list.AddMesh(drawn, model, WorldDrawItem::Part::All, surface);
        return;
    }
    list.AddMesh(drawn, model, WorldDrawItem::Part::Solid, surface);
    const float alpha = surface.color.a;
    // The two alphas multiply: 1.0 with a sub-mesh at 0.5 gives 0.5, so the mesh is added a second
    // time for its see-through part, with the same surface except that it is blended.
    if (std::any_of(drawn->subMeshes.begin(), drawn->subMeshes.end(),
                    [alpha](const Mesh::SubMesh& sub) { return alpha * sub.color.a < 1.0f; })) {
        surface.blended = true;
        list.AddMesh(drawn, model, WorldDrawItem::Part::SeeThrough, surface);
    }
}

}  // namespace Engine
