#pragma once

#include "platform/ui/Graphic.h"
#include "platform/ui/Sprite.h"

namespace Engine::UI {

// A sprite (or a plain colour without one) filling its rectangle. A Filled
// image shows only fillAmount of itself (0..1): from its fill origin along
// its fill method (a bar for Horizontal and Vertical; a sweep around a
// corner, an edge's centre or the middle for the radial ones), clockwise or
// not. Origins: Horizontal 0 left, 1 right; Vertical 0 bottom, 1 top;
// Radial90 0..3 the corners from lower-left, clockwise; Radial180 0..3 the
// edges bottom, left, top, right; Radial360 0..3 bottom, right, top, left.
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

private:
    SpritePtr m_sprite;
    Type m_type = Type::Simple;
    FillMethod m_fillMethod = FillMethod::Radial360;
    int m_fillOrigin = 0;
    float m_fillAmount = 1.0f;
    bool m_fillClockwise = true;
    bool m_preserveAspect = false;
};

}  // namespace Engine::UI
