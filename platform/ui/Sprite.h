#pragma once

#include "platform/engine/Rect.h"
#include "platform/engine/Texture.h"
#include "platform/engine/Vector2.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine::UI {

// How many pixels of each edge of a sprite keep their size when it is
// sliced: the corners are drawn unstretched, the edges stretch one way.
struct SpriteBorder {
    float left = 0.0f;
    float bottom = 0.0f;
    float right = 0.0f;
    float top = 0.0f;

    bool empty() const { return left <= 0.0f && bottom <= 0.0f && right <= 0.0f && top <= 0.0f; }
};

// A picture an image (or a world sprite renderer) shows: a packaged image
// named by its path, pixels made at run time (a downloaded picture, 8-bit
// RGBA rows from the top), an existing texture, or one piece of a sprite
// sheet (SpriteSheet.h). It may show only a rectangle of its texture, and
// may say which of its edges keep their size when it is stretched (its
// border, for 9-slicing). Shared and never changed once made.
//
// Pixel rectangles of a picture are counted from its top-left corner, x
// right and y down, as its rows are stored and as an image editor shows
// them; uv() gives the same rectangle in fractions of the texture (u right,
// v down), as DrawVertex::uv reads.
struct Sprite {
    using Border = SpriteBorder;

    // The packaged picture it reads (a sheet's picture for a sheet sprite);
    // "" when made from pixels or a texture.
    std::string path;
    // Its size in pixels when known from the start (pixels, texture, sheet
    // entry); 0 for a packaged picture until it is read (size() reads it).
    int width = 0;
    int height = 0;
    std::shared_ptr<const std::vector<std::uint8_t>> pixels;
    Vector2 pivot{0.5f, 0.5f};
    // The part of the texture it shows, in pixels from the top-left; empty
    // (no width or height): all of it.
    Rect rect;
    Border border;

    static std::shared_ptr<const Sprite> FromPath(std::string path);
    // Null when the pixel count does not match width × height × 4.
    static std::shared_ptr<const Sprite> FromPixels(int width, int height,
                                                    std::vector<std::uint8_t> rgba,
                                                    Vector2 pivot = {0.5f, 0.5f});
    // A rectangle of a texture (all of it when `rect` is empty); null without a texture.
    static std::shared_ptr<const Sprite> FromTexture(TexturePtr texture, Rect rect = {},
                                                     Border border = {},
                                                     Vector2 pivot = {0.5f, 0.5f});

    // The packaged picture a path names: with ".png" or ".jpg" added when
    // such a file is there, else the path as it is. A sheet ("Sprites/ui.json")
    // beside its picture ("Sprites/ui.png") would otherwise be found first.
    static std::string PicturePath(std::string_view path);

    // The picture it samples: Texture::Load(PicturePath(path)) for a packaged one (null,
    // logged once, when it cannot be read), made once from the pixels for a
    // run-time one. Read on first use, so a headless run that never draws
    // never decodes a picture. Main thread.
    TexturePtr texture() const;
    // The part of texture() it shows, in pixels from the top-left: `rect`
    // cut to the picture, or the whole picture; empty without a texture.
    Rect pixelRect() const;
    // pixelRect() in fractions of the texture: (x, y) the u, v of its
    // top-left corner, width and height its extent in u and v.
    Rect uv() const;
    // pixelRect()'s size: the sprite's size in pixels.
    Vector2 size() const { return pixelRect().size(); }

private:
    mutable TexturePtr m_texture;
    mutable bool m_textureRead = false;
};

using SpritePtr = std::shared_ptr<const Sprite>;

}  // namespace Engine::UI
