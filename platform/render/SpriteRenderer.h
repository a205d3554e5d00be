#pragma once

#include "platform/render/Renderer.h"
#include "platform/ui/Sprite.h"

namespace Engine {

// A sprite standing in the world: a picture PIXELS_PER_UNIT pixels to a
// world unit, in the object's XY plane around the sprite's pivot, facing -Z
// (seen from either side), tinted by its colour times its material's.
// Without a sprite it draws nothing.
class SpriteRenderer final : public Renderer {
public:
    static constexpr float PIXELS_PER_UNIT = 100.0f;

    static void RegisterType();

    const UI::SpritePtr& sprite() const { return m_sprite; }
    void SetSprite(UI::SpritePtr sprite) { m_sprite = std::move(sprite); }
    const Color& color() const { return m_color; }
    void SetColor(const Color& color) { m_color = color; }
    bool flipX() const { return m_flipX; }
    void SetFlipX(bool on) { m_flipX = on; }
    bool flipY() const { return m_flipY; }
    void SetFlipY(bool on) { m_flipY = on; }

    // The sprite's size in world units before the transform (its pixels when
    // known, else 1 x 1).
    Vector2 size() const;
    Bounds bounds() const override;
    void PopulateDrawList(WorldDrawList& list, const WorldView& view) const override;

private:
    UI::SpritePtr m_sprite;
    Color m_color = Color::white();
    bool m_flipX = false;
    bool m_flipY = false;
};

}  // namespace Engine
