#pragma once

#include "platform/engine/Vector2.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Engine::UI {

// A picture an image shows: a packaged image named by its path (the
// renderer reads the file), or pixels made at run time (a downloaded
// picture, 8-bit RGBA rows from the top). Shared and never changed once made.
struct Sprite {
    std::string path;
    int width = 0;
    int height = 0;
    std::shared_ptr<const std::vector<std::uint8_t>> pixels;
    Vector2 pivot{0.5f, 0.5f};

    static std::shared_ptr<const Sprite> FromPath(std::string path);
    // Null when the pixel count does not match width × height × 4.
    static std::shared_ptr<const Sprite> FromPixels(int width, int height,
                                                    std::vector<std::uint8_t> rgba,
                                                    Vector2 pivot = {0.5f, 0.5f});
};

using SpritePtr = std::shared_ptr<const Sprite>;

}  // namespace Engine::UI
