#pragma once

#include "platform/render/Renderer.h"

namespace Engine {

// A solid primitive shape in its material's colour, placed, turned and
// scaled by its object's transform; drawn flat-shaded by the scene's main
// light (Light::MainLight), sorted by depth. Shapes, in the object's own
// units, centred on its position:
//   Box       a cube of side 1;
//   Quad      a square of side 1 in the XY plane, seen from its front (-Z)
//             side only (turned (90, 0, 0) it lies flat, facing up);
//   Cylinder  height 2 along Y, diameter 1.
class MeshRenderer final : public Renderer {
public:
    enum class Primitive : int { Box = 0, Quad = 1, Cylinder = 2 };

    static void RegisterType();

    Primitive primitive() const { return m_primitive; }
    void SetPrimitive(Primitive primitive) { m_primitive = primitive; }

    Bounds bounds() const override;
    // The shape's own box, before the transform.
    static Bounds LocalBounds(Primitive primitive);

private:
    Primitive m_primitive = Primitive::Box;
};

}  // namespace Engine
