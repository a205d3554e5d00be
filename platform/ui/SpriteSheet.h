#pragma once

#include "platform/ui/Sprite.h"

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace Engine::UI {

// Many sprites cut from one packaged picture, so the pieces of a screen
// share one texture (and the renderer one upload and, drawn in a row, one
// draw call). A sheet is a JSON file beside its picture, "Sprites/ui.json":
//
//   {"texture": "Sprites/ui",
//    "sprites": {"panel": {"rect": [0, 0, 64, 64], "border": [12, 12, 12, 12],
//                          "pivot": [0.5, 0.5]},
//                "dot":   {"rect": [64, 0, 16, 16]}}}
//
// "texture" is the packaged path of the picture. Each sprite's "rect" is
// [x, y, width, height] in pixels from the picture's top-left corner, x
// right and y down, as an image editor shows it. "border" (optional, 0 by
// default) is [left, bottom, right, top] in pixels: the edges kept whole when
// the sprite is sliced. "pivot" (optional, centre by default) is a fraction
// of the sprite's size from its lower-left corner.
//
// Files name a sheet's sprite as the sheet's path, '#' and the sprite's name:
// "Sprites/ui#panel" (UIFieldCodecs.h). A sheet is read once and kept until
// the engine's reset. A missing or damaged sheet, a damaged entry or an
// unknown name is logged once, with the sheet's file and the name, and gives
// no sprite; a sheet's other entries still load.
class SpriteSheet {
public:
    static constexpr char SEPARATOR = '#';

    // The sheet at that packaged path (".json" may be left out); null when
    // it is missing or cannot be read.
    static std::shared_ptr<const SpriteSheet> Load(std::string_view path);
    // The sprite a reference names ("Sprites/ui#panel"); null when the sheet
    // or the name is missing, or the reference names no sprite.
    static SpritePtr Find(std::string_view reference);
    // Forgets the sheets read and the failures logged (the engine's reset).
    static void ClearLoaded();

    // A sheet of those sprites over the picture at `texturePath`.
    SpriteSheet(std::string texturePath, std::map<std::string, SpritePtr, std::less<>> sprites)
        : m_texturePath(std::move(texturePath)), m_sprites(std::move(sprites)) {}

    // The sprite of that name in this sheet, or null.
    SpritePtr Get(std::string_view name) const;
    const std::string& texturePath() const { return m_texturePath; }
    std::size_t size() const { return m_sprites.size(); }

private:
    std::string m_texturePath;
    std::map<std::string, SpritePtr, std::less<>> m_sprites;
};

}  // namespace Engine::UI
