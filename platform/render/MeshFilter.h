#pragma once

#include "platform/engine/Component.h"
#include "platform/render/Mesh.h"

namespace Engine {

// The mesh its object's MeshRenderer draws, in place of the renderer's
// primitive shape. Files name a packaged OBJ: "m_mesh": "Meshes/Cube" (one
// that cannot be read is logged and leaves the filter empty, and an empty
// filter's renderer draws nothing). A copy of the object shares the mesh.
class MeshFilter final : public Component {
public:
    static void RegisterType();

    // Null when none is set.
    const MeshPtr& mesh() const { return m_mesh; }
    void SetMesh(MeshPtr mesh) { m_mesh = std::move(mesh); }

private:
    MeshPtr m_mesh;
};

}  // namespace Engine
