/*
 * Collects UI geometry into shared vertex and index arrays, plus an ordered list of commands that
 * draw index ranges or change the clip. Each Add method asks Target for a command, appends its
 * vertices, then appends indices offset by the vertex count from before. Neighbouring shapes with
 * the same texture and opacity share one command, which keeps the command count low without
 * changing the drawing order.
 */
#include "platform/ui/DrawList.h"

#include <algorithm>

namespace Engine::UI {

namespace {

bool OpaqueColour(const Color& c) {
    return c.a >= 1.0f;
}

bool OpaqueTexture(const TexturePtr& texture) {
    return !texture || texture->opaque();
}

// Every vertex and the texture opaque: drawn without blending.
bool Opaque(const TexturePtr& texture, std::span<const DrawVertex> vertices) {
    if (!OpaqueTexture(texture)) return false;
    for (const DrawVertex& v : vertices)
        if (!OpaqueColour(v.color)) return false;
    return true;
}

}  // namespace

void DrawList::Clear() {
    m_vertices.clear();
    m_indices.clear();
    m_commands.clear();
    m_clipDepth = 0;
}

// Only the last command can be extended: reaching further back would reorder drawing, and a clip
// command in between ends the run. A new command starts at the current end of the indices, so the
// caller must append its indices before another command is added. The returned reference is good
// only until then, as growing the vector may move the commands.
DrawCommand& DrawList::Target(const TexturePtr& texture, bool opaque) {
    if (!m_commands.empty()) {
        DrawCommand& last = m_commands.back();
        if (last.kind == DrawCommand::Kind::Triangles && last.texture == texture &&
            last.opaque == opaque)
            return last;
    }
    DrawCommand& c = m_commands.emplace_back();
    c.kind = DrawCommand::Kind::Triangles;
    c.texture = texture;
    c.firstIndex = static_cast<std::uint32_t>(m_indices.size());
    c.opaque = opaque;
    return c;
}

void DrawList::AddQuad(const TexturePtr& texture, const Vector2 (&corners)[4],
                       const Vector2 (&uvs)[4], const Color& color) {
    // A fully transparent quad adds nothing, not even a command that would split a batch.
    if (color.a <= 0.0f) return;
    DrawCommand& c = Target(texture, OpaqueColour(color) && OpaqueTexture(texture));
    const auto base = static_cast<std::uint32_t>(m_vertices.size());
    for (int i = 0; i < 4; ++i)
        m_vertices.push_back({corners[i], uvs[i], color});
    // Two triangles sharing the diagonal from corner 0 to corner 2, so corners must come in order
    // around the quad. With 4 vertices already stored, the indices are 4, 5, 6, 4, 6, 7.
    const std::uint32_t quad[6] = {base, base + 1, base + 2, base, base + 2, base + 3};
    m_indices.insert(m_indices.end(), quad, quad + 6);
    c.indexCount += 6;
}

void DrawList::AddPolygon(const TexturePtr& texture, std::span<const DrawVertex> vertices) {
    if (vertices.size() < 3) return;
    DrawCommand& c = Target(texture, Opaque(texture, vertices));
    const auto base = static_cast<std::uint32_t>(m_vertices.size());
    m_vertices.insert(m_vertices.end(), vertices.begin(), vertices.end());
    // A fan around the first vertex, which suits convex outlines: 5 vertices give 3 triangles and
    // 9 indices.
    for (std::uint32_t i = 1; i + 1 < vertices.size(); ++i) {
        m_indices.push_back(base);
        m_indices.push_back(base + i);
        m_indices.push_back(base + i + 1);
        c.indexCount += 3;
    }
}

void DrawList::AddTriangles(const TexturePtr& texture, std::span<const DrawVertex> vertices,
                            std::span<const std::uint32_t> indices) {
    if (vertices.empty() || indices.size() < 3) return;
    DrawCommand& c = Target(texture, Opaque(texture, vertices));
    const auto base = static_cast<std::uint32_t>(m_vertices.size());
    m_vertices.insert(m_vertices.end(), vertices.begin(), vertices.end());
    // Drops an incomplete last triangle: 8 indices are used as 6.
    const std::size_t whole = indices.size() - indices.size() % 3;
    for (std::size_t i = 0; i < whole; ++i) {
        // An index past the end is held to this shape's last vertex, so it cannot reach vertices
        // of another shape.
        const std::uint32_t index =
            std::min<std::uint32_t>(indices[i], static_cast<std::uint32_t>(vertices.size() - 1));
        m_indices.push_back(base + index);
    }
    c.indexCount += static_cast<std::uint32_t>(whole);
}

void DrawList::PushClip(const Rect& screenRect) {
    DrawCommand& c = m_commands.emplace_back();
    c.kind = DrawCommand::Kind::PushClip;
    c.clip = screenRect;
    c.firstIndex = static_cast<std::uint32_t>(m_indices.size());
    ++m_clipDepth;
}

void DrawList::PopClip() {
    // A pop without a matching push is ignored, so pops never outnumber pushes in the list.
    if (m_clipDepth == 0) return;
    --m_clipDepth;
    DrawCommand& c = m_commands.emplace_back();
    c.kind = DrawCommand::Kind::PopClip;
    c.firstIndex = static_cast<std::uint32_t>(m_indices.size());
}

std::size_t DrawList::triangleCommands() const {
    return static_cast<std::size_t>(
        std::count_if(m_commands.begin(), m_commands.end(),
                      [](const DrawCommand& c) { return c.kind == DrawCommand::Kind::Triangles; }));
}

}  // namespace Engine::UI
