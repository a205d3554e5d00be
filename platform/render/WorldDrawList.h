#pragma once

#include "platform/engine/Color.h"
#include "platform/engine/Matrix4x4.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Texture.h"
#include "platform/engine/Vector3.h"
#include "platform/render/Mesh.h"

#include <cstdint>
#include <vector>

namespace Engine {

// One corner of streamed world geometry, laid out as the GPU reads it: world position, normal,
// uv, colour.
struct WorldDrawVertex {
    float position[3];
    float normal[3];
    float uv[2];
    float color[4];

    static WorldDrawVertex At(const Vector3& position, const Vector3& normal, float u, float v,
                              const Color& color = Color::white()) {
        return {{position.x, position.y, position.z},
                {normal.x, normal.y, normal.z},
                {u, v},
                {color.r, color.g, color.b, color.a}};
    }
};

// What a renderer needs of the camera drawing it.
struct WorldView {
    Vector3 position;
    Quaternion rotation;  // camera to world
    bool orthographic = false;
};

// How an item is drawn.
struct WorldSurface {
    TexturePtr texture;  // none: plain white
    // Sample with v counted up from the picture's bottom row (meshes and lines do).
    bool flipV = false;
    Color emission = Color::clear();  // its alpha scales it
    Color color = Color::white();
    // Not lit by the sun or the ambient light (still fogged).
    bool unlit = false;
    // Drawn after the solid world, furthest first, over it without hiding others by depth.
    bool blended = false;
};

// One draw: a mesh uploaded once and placed by a matrix (drawn with back faces culled), or
// triangles in world space streamed anew (seen from either side).
struct WorldDrawItem {
    enum class Kind : int { Mesh, Triangles };
    // Which of a mesh's sub-meshes: the solid ones, the see-through ones (colour alpha below 1),
    // or all of them.
    enum class Part : int { Solid, SeeThrough, All };

    Kind kind = Kind::Triangles;
    WorldSurface surface;
    MeshPtr mesh;
    Matrix4x4 model;
    Part part = Part::All;
    // Triangles: a run of the list's vertices, and one of its indices, which count from the
    // run's first vertex.
    std::uint32_t firstVertex = 0;
    std::uint32_t vertexCount = 0;
    std::uint32_t firstIndex = 0;
    std::uint32_t indexCount = 0;
};

// The world's drawing for one camera as draw items: each renderer kind adds its own
// (Renderer::PopulateDrawList), so the drawing code knows meshes and triangles only and a new
// kind of renderer never touches it.
class WorldDrawList {
public:
    void Clear();

    // A mesh placed by `model`; each sub-mesh the part picks is drawn in the surface's colour
    // times its own.
    void AddMesh(const MeshPtr& mesh, const Matrix4x4& model, WorldDrawItem::Part part,
                 const WorldSurface& surface);
    // Starts an item of streamed triangles; the quads added next belong to it.
    void BeginTriangles(const WorldSurface& surface);
    // A quad of the current triangles item, corners in order round it. Its triangles wind as
    // meshes do, so their front faces the way the corners' normals point.
    void AddQuad(const WorldDrawVertex (&corners)[4]);

    const std::vector<WorldDrawItem>& items() const { return m_items; }
    const std::vector<WorldDrawVertex>& vertices() const { return m_vertices; }
    const std::vector<std::uint32_t>& indices() const { return m_indices; }

private:
    std::vector<WorldDrawItem> m_items;
    std::vector<WorldDrawVertex> m_vertices;
    std::vector<std::uint32_t> m_indices;
};

}  // namespace Engine
