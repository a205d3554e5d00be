#pragma once

#include "platform/engine/Color.h"
#include "platform/engine/Rect.h"
#include "platform/engine/Texture.h"
#include "platform/engine/Vector2.h"

#include <cstdint>
#include <span>
#include <vector>

namespace Engine::UI {

// One corner of a triangle: where it is in screen pixels (lower-left
// origin, as Engine::Screen counts), where it samples its texture (u right,
// v down from the picture's top row), and its colour (straight alpha; the
// canvas groups' alpha is already in it).
struct DrawVertex {
    Vector2 position;
    Vector2 uv;
    Color color;
};

// What a renderer does, in order. Triangles draw `indexCount` indices from
// `firstIndex` with `texture` (none: the vertex colours alone). PushClip
// narrows drawing to `clip` (screen pixels) intersected with the clip
// already in force; PopClip restores the one before.
struct DrawCommand {
    enum class Kind : int { Triangles, PushClip, PopClip };
    Kind kind = Kind::Triangles;
    TexturePtr texture;
    std::uint32_t firstIndex = 0;
    std::uint32_t indexCount = 0;
    Rect clip;
    // Every vertex's alpha is 1 and the texture (if any) is opaque: it may
    // be drawn without blending.
    bool opaque = false;
};

// The UI's drawing for one frame as plain triangles: each graphic adds its
// own shapes (Graphic::PopulateDrawList), so the renderer knows primitives
// only and a new widget never touches it. Runs of triangles with the same
// texture and opacity are merged into one command.
class DrawList {
public:
    void Clear();

    // A quad: corners in order lower-left, lower-right, upper-right,
    // upper-left (any shape: rotated rectangles are quads too).
    void AddQuad(const TexturePtr& texture, const Vector2 (&corners)[4], const Vector2 (&uvs)[4],
                 const Color& color);
    // A convex polygon (a triangle fan from its first vertex); fewer than
    // three vertices add nothing.
    void AddPolygon(const TexturePtr& texture, std::span<const DrawVertex> vertices);
    // Triangles by index into `vertices` (indices must be below its size).
    void AddTriangles(const TexturePtr& texture, std::span<const DrawVertex> vertices,
                      std::span<const std::uint32_t> indices);

    void PushClip(const Rect& screenRect);
    // Nothing when no clip is pushed: the list never pops more than it pushed.
    void PopClip();

    const std::vector<DrawVertex>& vertices() const { return m_vertices; }
    const std::vector<std::uint32_t>& indices() const { return m_indices; }
    const std::vector<DrawCommand>& commands() const { return m_commands; }
    // Triangles commands (what the frame's statistics count as items).
    std::size_t triangleCommands() const;

private:
    // The Triangles command new indices go to: the last one when it has the
    // same texture and opacity, else a new one.
    DrawCommand& Target(const TexturePtr& texture, bool opaque);

    std::vector<DrawVertex> m_vertices;
    std::vector<std::uint32_t> m_indices;
    std::vector<DrawCommand> m_commands;
    int m_clipDepth = 0;  // PushClip commands not yet popped
};

}  // namespace Engine::UI
