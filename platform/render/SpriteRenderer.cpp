#include "platform/render/SpriteRenderer.h"

#include "platform/device/ImageDecoder.h"
#include "platform/device/Resources.h"
#include "platform/engine/GameObject.h"

#include <map>
#include <string>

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
    sizes.emplace(path, size);
    return size;
}

}  // namespace

Vector2 SpriteRenderer::size() const {
    if (!m_sprite) return Vector2::one();
    std::pair<int, int> px{m_sprite->width, m_sprite->height};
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
    Bounds b(t.TransformPoint(Vector3(-pivot.x * s.x, -pivot.y * s.y, 0.0f)), Vector3::zero());
    b.Encapsulate(t.TransformPoint(Vector3((1.0f - pivot.x) * s.x, -pivot.y * s.y, 0.0f)));
    b.Encapsulate(t.TransformPoint(Vector3(-pivot.x * s.x, (1.0f - pivot.y) * s.y, 0.0f)));
    b.Encapsulate(t.TransformPoint(Vector3((1.0f - pivot.x) * s.x, (1.0f - pivot.y) * s.y, 0.0f)));
    return b;
}

}  // namespace Engine
