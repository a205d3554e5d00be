/*
 * Makes sprites from a path, pixels or a texture, and resolves each to a texture and a rectangle
 * of it. texture() does the reading on first use and remembers the result in mutable members,
 * which is how a const sprite can load late. pixelRect() and uv() go through it, so even asking
 * for a size can read a picture.
 */
#include "platform/ui/Sprite.h"

#include "platform/device/Resources.h"

#include <algorithm>

namespace Engine::UI {

std::shared_ptr<const Sprite> Sprite::FromPath(std::string path) {
    auto s = std::make_shared<Sprite>();
    s->path = std::move(path);
    return s;
}

std::shared_ptr<const Sprite> Sprite::FromPixels(int width, int height,
                                                 std::vector<std::uint8_t> rgba, Vector2 pivot) {
    // The signs are checked before the casts, where a negative would turn into a huge count. A 2 ×
    // 3 picture needs exactly 24 bytes.
    if (width <= 0 || height <= 0 ||
        rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4u)
        return nullptr;
    auto s = std::make_shared<Sprite>();
    s->width = width;
    s->height = height;
    s->pixels = std::make_shared<const std::vector<std::uint8_t>>(std::move(rgba));
    s->pivot = pivot;
    return s;
}

std::shared_ptr<const Sprite> Sprite::FromTexture(TexturePtr texture, Rect rect, Border border,
                                                  Vector2 pivot) {
    if (!texture) return nullptr;
    auto s = std::make_shared<Sprite>();
    s->rect = rect;
    s->border = border;
    s->pivot = pivot;
    s->m_texture = std::move(texture);
    s->m_textureRead = true;
    const Vector2 size = s->size();
    // Taken from the rectangle after it is cut to the texture, with any fraction of a pixel
    // dropped.
    s->width = static_cast<int>(size.x);
    s->height = static_cast<int>(size.y);
    return s;
}

std::string Sprite::PicturePath(std::string_view path) {
    // ".png" is tried first, so it wins over a ".jpg" of the same name.
    for (const char* ext : {".png", ".jpg"}) {
        std::string withExt = std::string(path) + ext;
        if (Platform::Resources::Exists(withExt)) return withExt;
    }
    return std::string(path);
}

TexturePtr Sprite::texture() const {
    if (m_textureRead) return m_texture;
    // Set before the attempt, so a picture that fails to load is not tried again and keeps giving
    // null.
    m_textureRead = true;
    if (pixels) {
        m_texture = Texture::Create(width, height, *pixels);
    } else if (!path.empty()) {
        m_texture = Texture::Load(PicturePath(path));
    }
    return m_texture;
}

Rect Sprite::pixelRect() const {
    const TexturePtr t = texture();
    if (!t) return {};
    const auto w = static_cast<float>(t->width());
    const auto h = static_cast<float>(t->height());
    if (!(rect.width > 0.0f && rect.height > 0.0f)) return {0.0f, 0.0f, w, h};
    // A sheet may name more than its picture holds: what lies outside is not there.
    const float x0 = std::clamp(rect.xMin(), 0.0f, w), x1 = std::clamp(rect.xMax(), 0.0f, w);
    // A rectangle from x 50, 30 wide, on a picture 64 wide becomes 50 to 64, 14 wide; one wholly
    // outside ends up with no area.
    const float y0 = std::clamp(rect.yMin(), 0.0f, h), y1 = std::clamp(rect.yMax(), 0.0f, h);
    return Rect::MinMax(x0, y0, x1, y1);
}

Rect Sprite::uv() const {
    const TexturePtr t = texture();
    if (!t) return {};
    const Rect px = pixelRect();
    const auto w = static_cast<float>(t->width());
    const auto h = static_cast<float>(t->height());
    return {px.x / w, px.y / h, px.width / w, px.height / h};
}

}  // namespace Engine::UI
