/*
 * Works out a sprite's size, its box in the world and the textured quad it is drawn as. size()
 * feeds both bounds() and PopulateDrawList, which place the corners around the pivot in the same
 * way, so the box matches what is drawn.
 */
#include "platform/render/SpriteRenderer.h"

#include "platform/device/ImageDecoder.h"
#include "platform/device/Resources.h"
#include "platform/engine/GameObject.h"
#include "platform/render/WorldDrawList.h"

#include <map>
#include <string>
#include <utility>

namespace Engine {

namespace {

// Pixel sizes of packaged pictures, read from their headers once (0 x 0:
// missing or unreadable).
std::pair<int, int> PackagedSize(const std::string& path) {
    static std::map<std::string, std::pair<int, int>> sizes;
    if (auto it = sizes.find(path); it != sizes.end()) return it->second;
    std::pair<int, int> size{0, 0};
    if (auto bytes = Platform::Resources::LoadBytes(path)) {
        if (auto info = Platform::ImageDecoder::ReadInfo(*bytes))
            size = {info->width, info->height};
    }
    // Failures are stored as 0 x 0 too, so a missing picture is not looked up again each time its
    // size is asked for.
    sizes.emplace(path, size);
    return size;
}

}  // namespace

Vector2 SpriteRenderer::size() const {
    if (!m_sprite) return Vector2::one();
    std::pair<int, int> px{m_sprite->width, m_sprite->height};
    // The sprite's own size wins; the file's header is read when either side is not positive. If
    // that gives nothing either, the sprite counts as 1 x 1 unit.
    if ((px.first <= 0 || px.second <= 0) && !m_sprite->path.empty())
        px = PackagedSize(m_sprite->path);
    if (px.first <= 0 || px.second <= 0) return Vector2::one();
    return {static_cast<float>(px.first) / PIXELS_PER_UNIT,
            static_cast<float>(px.second) / PIXELS_PER_UNIT};
}

Bounds SpriteRenderer::bounds() const {
    const Vector2 s = size();
    const Vector2 pivot = m_sprite ? m_sprite->pivot : Vector2(0.5f, 0.5f);
    const Transform& t = transform();
    // Starts as a point at one corner and grows by the other three after transforming them, so
    // rotation is covered: a centred 1 x 1 sprite turned 45 degrees about z gets a box about 1.41
    // wide and high.
    Bounds b(t.TransformPoint(Vector3(-pivot.x * s.x, -pivot.y * s.y, 0.0f)), Vector3::zero());
    b.Encapsulate(t.TransformPoint(Vector3((1.0f - pivot.x) * s.x, -pivot.y * s.y, 0.0f)));
    b.Encapsulate(t.TransformPoint(Vector3(-pivot.x * s.x, (1.0f - pivot.y) * s.y, 0.0f)));
    b.Encapsulate(t.TransformPoint(Vector3((1.0f - pivot.x) * s.x, (1.0f - pivot.y) * s.y, 0.0f)));
    return b;
}

void SpriteRenderer::PopulateDrawList(WorldDrawList& list, const WorldView&) const {
    if (!m_sprite) return;
    TexturePtr texture = m_sprite->texture();
    if (!texture) return;
    const Rect uv = m_sprite->uv();  // v down from the picture's top row
    const Vector2 extent = size();
    const Vector2 pivot = m_sprite->pivot;
    const Transform& t = transform();
    // The pivot is a fraction of the size and lands on the object's origin: pivot (0.5, 0) with
    // extent 2 x 1 gives x from -1 to 1 and y from 0 to 1.
    const float x0 = -pivot.x * extent.x, x1 = (1.0f - pivot.x) * extent.x;
    const float y0 = -pivot.y * extent.y, y1 = (1.0f - pivot.y) * extent.y;
    float u0 = uv.xMin(), u1 = uv.xMax();
    float vTop = uv.yMin(), vBottom = uv.yMax();
    // Flipping swaps texture coordinates, not corners, so the picture mirrors within its rectangle
    // and the quad's winding and bounds stay the same.
    if (m_flipX) std::swap(u0, u1);
    if (m_flipY) std::swap(vTop, vBottom);
    // A sprite faces the way its object's -Z points, as a quad does.
    const Vector3 n = t.TransformDirection(Vector3::back()).normalized();
    const Material* material = sharedMaterial();
    const Color m = materialColor();
    WorldSurface surface;
    surface.texture = std::move(texture);
    surface.emission = material ? material->emission() : Color::clear();
    surface.color = {m_color.r * m.r, m_color.g * m.g, m_color.b * m.b, m_color.a * m.a};
    surface.blended = true;
    list.BeginTriangles(surface);
    list.AddQuad({WorldDrawVertex::At(t.TransformPoint({x0, y0, 0}), n, u0, vBottom),
                  WorldDrawVertex::At(t.TransformPoint({x1, y0, 0}), n, u1, vBottom),
                  WorldDrawVertex::At(t.TransformPoint({x1, y1, 0}), n, u1, vTop),
                  WorldDrawVertex::At(t.TransformPoint({x0, y1, 0}), n, u0, vTop)});
}

}  // namespace Engine
