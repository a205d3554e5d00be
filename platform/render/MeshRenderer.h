#pragma once

#include "platform/render/Mesh.h"
#include "platform/render/Renderer.h"

namespace Engine {

// A solid mesh in its material's colour, placed, turned and scaled by its
// object's transform; drawn shaded by the scene's main light
// (Light::MainLight). The mesh is its object's MeshFilter's when that has
// one, otherwise the built-in shape its primitive names (Mesh::Primitive):
// Box a cube of side 1, Quad a square of side 1 in the XY plane seen from
// its front (-Z) side only (turned (90, 0, 0) it lies flat, facing up),
// Cylinder height 2 along Y, diameter 1; each centred on the object.
class MeshRenderer final : public Renderer {
public:
    using Primitive = Mesh::Primitive;

    static void RegisterType();

    Primitive primitive() const { return m_primitive; }
    void SetPrimitive(Primitive primitive) { m_primitive = primitive; }

    // What it draws: its object's MeshFilter's mesh when it has a filter
    // (null, nothing drawn, when that mesh did not load), else its primitive's.
    MeshPtr mesh() const;

    // The mesh's bounds under the object's transform.
    Bounds bounds() const override;
    void PopulateDrawList(WorldDrawList& list, const WorldView& view) const override;
    // The primitive's own box, before the transform.
    static Bounds LocalBounds(Primitive primitive);

private:
    Primitive m_primitive = Primitive::Box;
};

}  // namespace Engine
