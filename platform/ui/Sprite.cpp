#include "platform/ui/Sprite.h"

namespace Engine::UI {

std::shared_ptr<const Sprite> Sprite::FromPath(std::string path) {
    auto s = std::make_shared<Sprite>();
    s->path = std::move(path);
    return s;
}

std::shared_ptr<const Sprite> Sprite::FromPixels(int width, int height,
                                                 std::vector<std::uint8_t> rgba, Vector2 pivot) {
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

}  // namespace Engine::UI
