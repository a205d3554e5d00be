#pragma once

#include "platform/ui/Graphic.h"
#include "platform/ui/Sprite.h"

namespace Engine::UI {

// A sprite (or a plain colour without one) filling its rectangle, tinted by
// its colour. How the sprite covers the rectangle is its type:
//
// - Simple: stretched over it; with preserveAspect, as large as fits
//   inside it with the sprite's shape, centred.
// - Sliced: nine pieces cut by the sprite's border: the corners keep their
//   size, the edges stretch along themselves, the centre both ways (or is
//   left out without fillCenter). A sprite pixel is one canvas unit: a
//   border of b pixels is b × unitScale screen pixels whatever the
//   rectangle's size, so on a canvas scaled to the screen the corners
//   scale with the screen and never with the rectangle. A rectangle
//   narrower (or lower) than its two borders shrinks both in proportion.
//   Without a border it is drawn as Simple.
// - Tiled: the sprite repeated at its size (again a pixel a canvas unit)
//   from the rectangle's lower-left corner, the tiles at the right and top
//   cut to the rectangle, in shape and in the part of the picture shown.
//   Its border is not used. Past MAX_TILES tiles grow so that no more are
//   drawn (a tiny picture over a large rectangle).
// - Filled: only fillAmount of itself (0..1), from its fill origin along
//   its fill method (a bar for Horizontal and Vertical; a sweep around a
//   corner, an edge's centre or the middle for the radial ones), clockwise
//   or not; preserveAspect as for Simple. Origins: Horizontal 0 left, 1
//   right; Vertical 0 bottom, 1 top; Radial90 0..3 the corners from
//   lower-left, clockwise; Radial180 0..3 the edges bottom, left, top,
//   right; Radial360 0..3 bottom, right, top, left.
//
// Without a sprite, or with one whose picture cannot be read, it is a plain
// quad of its colour (a Filled one the fill's shape), drawn without blending
// when it is fully opaque. A rectangle turned inside out by a negative scale
// shows it mirrored.
class Image : public Graphic {
public:
    enum class Type : int { Simple = 0, Sliced = 1, Tiled = 2, Filled = 3 };
    enum class FillMethod : int {
        Horizontal = 0,
        Vertical = 1,
        Radial90 = 2,
        Radial180 = 3,
        Radial360 = 4
    };

    static constexpr int MAX_TILES = 4096;

    static void RegisterType();

    const SpritePtr& sprite() const { return m_sprite; }
    void SetSprite(SpritePtr sprite) { m_sprite = std::move(sprite); }
    Type type() const { return m_type; }
    void SetType(Type type) { m_type = type; }
    float fillAmount() const { return m_fillAmount; }
    // Kept within 0..1.
    void SetFillAmount(float amount);
    FillMethod fillMethod() const { return m_fillMethod; }
    void SetFillMethod(FillMethod method) { m_fillMethod = method; }
    int fillOrigin() const { return m_fillOrigin; }
    void SetFillOrigin(int origin) { m_fillOrigin = origin; }
    bool fillClockwise() const { return m_fillClockwise; }
    void SetFillClockwise(bool on) { m_fillClockwise = on; }
    bool preserveAspect() const { return m_preserveAspect; }
    void SetPreserveAspect(bool on) { m_preserveAspect = on; }
    bool fillCenter() const { return m_fillCenter; }
    void SetFillCenter(bool on) { m_fillCenter = on; }

    void PopulateDrawList(DrawList& list, const DrawContext& context) const override;

private:
    // The shapes of each type; `uv` the sprite's part of `texture`, `size` its pixels.
    void FillTo(DrawList& list, const DrawContext& ctx, const TexturePtr& texture, const Rect& uv,
                const Vector2& size, const Color& color) const;
    void SliceTo(DrawList& list, const DrawContext& ctx, const TexturePtr& texture, const Rect& uv,
                 const Vector2& size, const Color& color) const;
    void TileTo(DrawList& list, const DrawContext& ctx, const TexturePtr& texture, const Rect& uv,
                const Vector2& size, const Color& color) const;

    SpritePtr m_sprite;
    Type m_type = Type::Simple;
    FillMethod m_fillMethod = FillMethod::Radial360;
    int m_fillOrigin = 0;
    float m_fillAmount = 1.0f;
    bool m_fillClockwise = true;
    bool m_preserveAspect = false;
    bool m_fillCenter = true;
};

}  // namespace Engine::UI
