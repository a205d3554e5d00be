/*
 * Collects one camera's drawing as items, plus two shared arrays that streamed triangles are
 * appended to. BeginTriangles opens an item at the current ends of those arrays, and AddQuad
 * extends whichever item is last, so a mesh added in between would receive the quads. Clearing
 * empties all three vectors but keeps their memory for the next fill.
 */
#include "platform/render/WorldDrawList.h"

#include <utility>

namespace Engine {

namespace {

Vector3 PositionOf(const WorldDrawVertex& v) {
    return {v.position[0], v.position[1], v.position[2]};
}

}  // namespace

void WorldDrawList::Clear() {
    m_items.clear();
    m_vertices.clear();
    m_indices.clear();
}

void WorldDrawList::AddMesh(const MeshPtr& mesh, const Matrix4x4& model, WorldDrawItem::Part part,
                            const WorldSurface& surface) {
    WorldDrawItem& item = m_items.emplace_back();
    item.kind = WorldDrawItem::Kind::Mesh;
    item.surface = surface;
    item.mesh = mesh;
    item.model = model;
    item.part = part;
}

void WorldDrawList::BeginTriangles(const WorldSurface& surface) {
    WorldDrawItem& item = m_items.emplace_back();
    item.kind = WorldDrawItem::Kind::Triangles;
    item.surface = surface;
    item.firstVertex = static_cast<std::uint32_t>(m_vertices.size());
    item.firstIndex = static_cast<std::uint32_t>(m_indices.size());
}

void WorldDrawList::AddQuad(const WorldDrawVertex (&corners)[4]) {
    WorldDrawItem& item = m_items.back();
    // Indices count from the item's first vertex, not from the start of m_vertices: an item's
    // second quad has base 4 and uses 4 to 7, wherever its run begins.
    const std::uint32_t base = item.vertexCount;
    m_vertices.insert(m_vertices.end(), std::begin(corners), std::end(corners));
    std::uint32_t quad[6] = {base, base + 1, base + 2, base, base + 2, base + 3};
    // Streamed triangles are drawn without culling, but one winding rule for all keeps the
    // depth test's tie-breaking alike.
    for (int t = 0; t < 6; t += 3) {
        const WorldDrawVertex& a = corners[quad[t] - base];
        const Vector3 pa = PositionOf(a);
        const Vector3 face = Vector3::Cross(PositionOf(corners[quad[t + 1] - base]) - pa,
                                            PositionOf(corners[quad[t + 2] - base]) - pa);
        const Vector3 n(a.normal[0], a.normal[1], a.normal[2]);
        // A triangle facing against its first corner's normal has its last two indices swapped, so
        // 0, 1, 2 becomes 0, 2, 1. A dot of zero keeps the order.
        if (Vector3::Dot(face, n) < 0.0f) std::swap(quad[t + 1], quad[t + 2]);
    }
    m_indices.insert(m_indices.end(), std::begin(quad), std::end(quad));
    item.vertexCount += 4;
    item.indexCount += 6;
}

}  // namespace Engine
