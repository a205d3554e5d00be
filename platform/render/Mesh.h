#pragma once

#include "platform/engine/Bounds.h"
#include "platform/engine/Color.h"
#include "platform/engine/Vector2.h"
#include "platform/engine/Vector3.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

// Triangles in an object's own space, as a renderer draws them: vertex
// positions with their normals, texture coordinates (u right, v up, as OBJ
// files give them) and colours, and one or more sub-meshes, each a list of
// triangles (three indices each) drawn in its own colour (an OBJ group's
// MTL diffuse colour, multiplied by the renderer's material colour).
// Arrays other than `vertices` may be empty (no normals: made as
// RecalculateNormals makes them; no uv: 0; no colours: white); when filled,
// they hold one entry per vertex.
//
// A triangle's front is the side Cross(b - a, c - a) points to: wound
// clockwise as seen from the front in the engine's left-handed space (x
// right, y up, z forward). OBJ files are right-handed, so Load mirrors them
// on X and turns their triangles round, the way Unity imports them: a model
// looks as it did where it was made, its faces keep their fronts, and a
// point at x = 1 in the file is at x = -1 here.
//
// A mesh is shared, never changed once handed out by Load or Get; a
// mesh made at run time may change, and says so with MarkChanged, so that a
// renderer's copy on the GPU is made again (keyed by id() and version()).
class Mesh {
public:
    // Limits a file must keep to; past them it is refused, not truncated.
    static constexpr std::size_t MAX_VERTICES = 1u << 20;
    static constexpr std::size_t MAX_TRIANGLES = 1u << 21;
    static constexpr std::size_t MAX_SUB_MESHES = 256;

    struct SubMesh {
        std::vector<std::uint32_t> indices;  // three per triangle
        Color color = Color::white();
        std::string material{};  // its MTL material's name, "" for none
    };

    // Centred on the origin: Box a cube of side 1 (24 vertices, flat faces);
    // Quad a square of side 1 in the XY plane facing -Z, uv 0..1; Cylinder
    // height 2 along Y, diameter 1, 16 sides with smooth normals, flat caps.
    enum class Primitive : int { Box = 0, Quad = 1, Cylinder = 2 };

    // An empty mesh for building at run time.
    static std::shared_ptr<Mesh> Create(std::string name = {});
    // A packaged OBJ file ("Meshes/Cube": resources/Meshes/Cube.obj, with the
    // MTL files it names beside it), read once and shared while anyone holds
    // it: one sub-mesh per MTL material its faces use, in the order of first
    // use, faces of more than three corners cut into triangles; the file's
    // normals when every face corner has one, else RecalculateNormals'.
    // Null, logged once with the file and line where it went wrong, when the
    // file is missing or damaged (an index out of range, a number that is
    // not finite, a count past the limits above, an MTL file that cannot be
    // read or a material it does not have, no faces at all).
    static std::shared_ptr<const Mesh> Load(std::string_view path);
    // The built-in shapes, made once; an unknown value gives the box.
    static std::shared_ptr<const Mesh> Get(Primitive primitive);
    // Forgets what Load keeps, the files it could not read included (the
    // engine's reset calls it).
    static void ClearLoaded();

    const std::string& name() const { return m_name; }

    std::vector<Vector3> vertices;
    std::vector<Vector3> normals;
    std::vector<Vector2> uv;
    std::vector<Color> colors;
    std::vector<SubMesh> subMeshes;

    std::size_t triangleCount() const;
    // Of `vertices`, as last recalculated.
    const Bounds& bounds() const { return m_bounds; }
    void RecalculateBounds();
    // One normal per vertex from the triangles that use it, area-weighted
    // (smooth where triangles share a vertex, flat where they do not).
    void RecalculateNormals();
    // Every index below the vertex count and three to a triangle, every
    // position and normal finite, each filled array one entry per vertex.
    // `error` says what is wrong.
    bool Valid(std::string* error = nullptr) const;

    // Unique for the life of the process; never reused.
    std::uint64_t id() const { return m_id; }
    // Moves on with every MarkChanged.
    std::uint64_t version() const { return m_version; }
    // After a change of the arrays: bounds recalculated, version moved on.
    void MarkChanged();

    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

private:
    Mesh();

    std::string m_name;
    Bounds m_bounds;
    std::uint64_t m_id = 0;
    std::uint64_t m_version = 1;
};

using MeshPtr = std::shared_ptr<const Mesh>;

}  // namespace Engine
