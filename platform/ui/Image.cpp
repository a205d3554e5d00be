/*
 * Turns a sprite, or a plain colour, into the quads, polygons and triangles of a DrawList.
 * PopulateDrawList lets Drawable supply the working context and colour, settles the texture and
 * its uv part, then picks a path by type, with Stretched as the fallback. Shapes are worked out in
 * ctx.rect and pass through ctx.Map as vertices are stored. The fill, slice and tile paths share
 * one scratch mesh per thread, so each must hand its geometry to the list before Scratch is called
 * again.
 */
#include "platform/ui/Image.h"

#include "platform/ui/DrawList.h"
#include "platform/ui/FillShape.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Engine::UI {

namespace {

// Where the point at fractions (fx, fy) of the sprite, from its lower-left
// corner, samples its texture (uv: the sprite's part, v down).
Vector2 UVAt(const Rect& uv, float fx, float fy) {
    // Flips the vertical axis, since fy grows up and v grows down: with uv.y 0.25 and height 0.5,
    // fy 0 gives v 0.75 and fy 1 gives 0.25.
    return {uv.x + fx * uv.width, uv.y + (1.0f - fy) * uv.height};
}

// The largest rectangle of the picture's shape inside `r`, centred.
Rect PreserveAspect(const Rect& r, const Vector2& picture) {
    // A 200 by 100 picture in a 100 by 100 rectangle has aspect 2 against 1, so it takes the full
    // width, height 50, and starts 25 up. The picture's height must not be zero.
    const float aspect = picture.x / picture.y;
    if (aspect > r.width / r.height) {
        const float h = r.width / aspect;
        return {r.x, r.y + (r.height - h) * 0.5f, r.width, h};
    }
    const float w = r.height * aspect;
    return {r.x + (r.width - w) * 0.5f, r.y, w, r.height};
}

// Two opposite borders that together want more than `total` shrink alike.
void Fit(float& a, float& b, float total) {
    const float both = a + b;
    if (both > total && both > 0.0f) {
        // Borders of 30 and 10 in a total of 20 are halved to 15 and 5. A negative total counts as
        // 0, so neither border turns negative.
        const float f = std::max(total, 0.0f) / both;
        a *= f;
        b *= f;
    }
}

// Geometry gathered for one AddTriangles (kept between calls: main thread).
struct Mesh {
    std::vector<DrawVertex> vertices;
    std::vector<std::uint32_t> indices;

    static Mesh& Scratch() {
        thread_local Mesh m;
        // The same object comes back on each call in a thread, so old vertices must go; clearing
        // keeps the capacity for reuse.
        m.vertices.clear();
        m.indices.clear();
        return m;
    }
    std::uint32_t Add(const DrawContext& ctx, const Vector2& at, const Vector2& uv,
                      const Color& c) {
        vertices.push_back({ctx.Map(at), uv, c});
        return static_cast<std::uint32_t>(vertices.size() - 1);
    }
    // Two triangles over four vertices in order round the quad.
    void Quad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
        const std::uint32_t q[6] = {a, b, c, a, c, d};
        indices.insert(indices.end(), q, q + 6);
    }
};

// The whole of `r` showing the sprite's part `uv` (or plain colour).
void Stretched(DrawList& list, const DrawContext& ctx, const TexturePtr& texture, const Rect& r,
               const Rect& uv, const Color& color) {
    const Vector2 corners[4] = {ctx.Map(r.min()), ctx.Map({r.xMax(), r.y}), ctx.Map(r.max()),
                                ctx.Map({r.x, r.yMax()})};
    // Listed in the same order as the corners, anticlockwise from the lower left, because the two
    // arrays are paired by index.
    const Vector2 uvs[4] = {UVAt(uv, 0, 0), UVAt(uv, 1, 0), UVAt(uv, 1, 1), UVAt(uv, 0, 1)};
    list.AddQuad(texture, corners, uvs, color);
}

}  // namespace

void Image::SetFillAmount(float amount) {
    // Tested first because clamp would let a NaN through. An infinite amount also becomes 0, not
    // 1.
    m_fillAmount = std::isfinite(amount) ? std::clamp(amount, 0.0f, 1.0f) : 0.0f;
}

void Image::PopulateDrawList(DrawList& list, const DrawContext& context) const {
    DrawContext ctx;
    Color color;
    if (!Drawable(context, ctx, color)) return;
    const Rect& r = ctx.rect;
    TexturePtr texture = m_sprite ? m_sprite->texture() : nullptr;
    Rect uv(0.0f, 0.0f, 1.0f, 1.0f);
    Vector2 size;  // the sprite's, in pixels
    if (texture) {
        size = m_sprite->size();
        uv = m_sprite->uv();
        // Written as a negated test so that NaN fails too. PreserveAspect and SliceTo divide by
        // this size, so a sprite without a positive one is drawn as plain colour.
        if (!(size.x > 0.0f && size.y > 0.0f)) texture.reset();
    }
    if (!texture) uv = Rect(0.0f, 0.0f, 0.0f, 0.0f);  // nothing to sample
    // A case that breaks ends in the plain stretch below, such as Sliced without a border. Filled
    // returns whatever the texture, because its shape applies to plain colour too.
    switch (m_type) {
        case Type::Filled:
            FillTo(list, ctx, texture, uv, size, color);
            return;
        case Type::Sliced:
            if (texture && !m_sprite->border.empty()) {
                SliceTo(list, ctx, texture, uv, size, color);
                return;
            }
            break;
        case Type::Tiled:
            if (texture) {
                TileTo(list, ctx, texture, uv, size, color);
                return;
            }
            break;
        case Type::Simple:
            if (texture && m_preserveAspect) {
                Stretched(list, ctx, texture, PreserveAspect(r, size), uv, color);
                return;
            }
            break;
    }
    Stretched(list, ctx, texture, r, uv, color);
}

void Image::FillTo(DrawList& list, const DrawContext& ctx, const TexturePtr& texture,
                   const Rect& uv, const Vector2& size, const Color& color) const {
    const std::vector<Vector2> shape =
        detail::FillPolygon(m_fillMethod, m_fillOrigin, m_fillClockwise, m_fillAmount);
    if (shape.size() < 3) return;
    const Rect at = texture && m_preserveAspect ? PreserveAspect(ctx.rect, size) : ctx.rect;
    Mesh& mesh = Mesh::Scratch();
    // Each point is a fraction of the rectangle and of the sprite alike, so a changing fill
    // uncovers the picture without moving or stretching it.
    for (const Vector2& f : shape)
        mesh.Add(ctx, at.min() + Vector2::Scale(f, at.size()), UVAt(uv, f.x, f.y), color);
    list.AddPolygon(texture, mesh.vertices);
}

void Image::SliceTo(DrawList& list, const DrawContext& ctx, const TexturePtr& texture,
                    const Rect& uv, const Vector2& size, const Color& color) const {
    const Rect& r = ctx.rect;
    // In sprite pixels, no more than the sprite holds.
    Sprite::Border px = m_sprite->border;
    px.left = std::max(px.left, 0.0f);
    px.right = std::max(px.right, 0.0f);
    px.bottom = std::max(px.bottom, 0.0f);
    px.top = std::max(px.top, 0.0f);
    // Keeps the cuts in order within the sprite: borders of 30 and 30 on a 40 pixel sprite become
    // 20 and 20, both cutting at its middle.
    Fit(px.left, px.right, size.x);
    Fit(px.bottom, px.top, size.y);
    // On screen: a sprite pixel is a canvas unit.
    float left = px.left * ctx.unitScale, right = px.right * ctx.unitScale;
    float bottom = px.bottom * ctx.unitScale, top = px.top * ctx.unitScale;
    // Only the screen lengths shrink here; px still sets the texture cuts, so a tight rectangle
    // squeezes the corners and does not crop them. Borders of 10 pixels at unitScale 2 want 20
    // each, and get 15 each in a width of 30.
    Fit(left, right, r.width);
    Fit(bottom, top, r.height);
    const float xs[4] = {r.xMin(), r.xMin() + left, r.xMax() - right, r.xMax()};
    const float ys[4] = {r.yMin(), r.yMin() + bottom, r.yMax() - top, r.yMax()};
    // Fractions of the sprite where the cuts fall.
    const float fx[4] = {0.0f, px.left / size.x, 1.0f - px.right / size.x, 1.0f};
    const float fy[4] = {0.0f, px.bottom / size.y, 1.0f - px.top / size.y, 1.0f};
    Mesh& mesh = Mesh::Scratch();
    // A grid of 16 shared vertices, row by row from the bottom, so that the vertex at column i and
    // row j has index j * 4 + i.
    for (int j = 0; j < 4; ++j) {
        for (int i = 0; i < 4; ++i)
            mesh.Add(ctx, {xs[i], ys[j]}, UVAt(uv, fx[i], fy[j]), color);
    }
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) {
            if (i == 1 && j == 1 && !m_fillCenter) continue;
            if (!(xs[i + 1] > xs[i] && ys[j + 1] > ys[j])) continue;  // a border of nothing
            // The piece's lower-left vertex; a + 1 is to its right and a + 4 above it. For i 1 and
            // j 2 the quad is 9, 10, 14, 13.
            const auto a = static_cast<std::uint32_t>(j * 4 + i);
            mesh.Quad(a, a + 1, a + 5, a + 4);
        }
    }
    list.AddTriangles(texture, mesh.vertices, mesh.indices);
}

void Image::TileTo(DrawList& list, const DrawContext& ctx, const TexturePtr& texture,
                   const Rect& uv, const Vector2& size, const Color& color) const {
    const Rect& r = ctx.rect;
    Vector2 tile = size * ctx.unitScale;
    if (!(tile.x > 0.0f && tile.y > 0.0f)) {
        Stretched(list, ctx, texture, r, uv, color);
        return;
    }
    const auto count = [&](float length, float step) {
        // A cut tile counts as a whole one: 250 over a step of 100 gives 3. Counts stay double
        // until they are capped, as a tiny step could overflow an int.
        return std::max(1.0, std::ceil(static_cast<double>(length) / step));
    };
    double across = count(r.width, tile.x), up = count(r.height, tile.y);
    if (across * up > MAX_TILES) {
        // The count falls with the square of the tile's scale: 200 by 200 tiles are 40000, so
        // tiles grow 3.125 times and 64 by 64 remain.
        tile = tile * static_cast<float>(std::sqrt(across * up / MAX_TILES));
        // Rounding up, or a single row, can still leave too many: 10000 by 1 tiles grow 1.5625
        // times to 6400 by 1. Growing by a sixteenth per turn brings the count under the limit.
        for (;;) {
            across = count(r.width, tile.x);
            up = count(r.height, tile.y);
            if (across * up <= MAX_TILES) break;
            tile = tile * 1.0625f;
        }
    }
    Mesh& mesh = Mesh::Scratch();
    for (int j = 0; j < static_cast<int>(up); ++j) {
        const float y0 = r.y + static_cast<float>(j) * tile.y;
        const float y1 = std::min(y0 + tile.y, r.yMax());
        const float fy = (y1 - y0) / tile.y;
        for (int i = 0; i < static_cast<int>(across); ++i) {
            const float x0 = r.x + static_cast<float>(i) * tile.x;
            const float x1 = std::min(x0 + tile.x, r.xMax());
            // The share of the tile that shows: in a width of 250 with tiles of 100, the third
            // runs from 200 to 250 and shows the left half of the picture.
            const float fx = (x1 - x0) / tile.x;
            if (!(x1 > x0 && y1 > y0)) continue;
            // Tiles can't share vertices, because the edge where two meet needs the end of the
            // picture for one and its start for the other.
            const std::uint32_t a = mesh.Add(ctx, {x0, y0}, UVAt(uv, 0.0f, 0.0f), color);
            mesh.Add(ctx, {x1, y0}, UVAt(uv, fx, 0.0f), color);
            mesh.Add(ctx, {x1, y1}, UVAt(uv, fx, fy), color);
            mesh.Add(ctx, {x0, y1}, UVAt(uv, 0.0f, fy), color);
            mesh.Quad(a, a + 1, a + 2, a + 3);
        }
    }
    list.AddTriangles(texture, mesh.vertices, mesh.indices);
}

}  // namespace Engine::UI
