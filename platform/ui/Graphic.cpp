/*
 * Supplies the neutral defaults of a drawable UI element and the check its drawing starts from,
 * which turns the context upright before testing its size, so that a mirrored rectangle of
 * negative width or height still counts as drawable.
 */
#include "platform/ui/Graphic.h"

#include "platform/engine/GameObject.h"
#include "platform/ui/Canvas.h"

#include <cmath>

namespace Engine::UI {

DrawContext DrawContext::Upright() const {
    DrawContext c = *this;
    // Mirrored about the rectangle's middle: x -> 2 cx - x (columns 0 and 2 of m change).
    if (rect.width < 0.0f) {
        // With x 100 and width -40, cx is 80 and the rectangle becomes x 60, width 40; its left
        // edge 60 then maps to 160 - 60 = 100, where the mirrored one began.
        const float cx = rect.x + rect.width * 0.5f;
        c.rect.x += rect.width;
        c.rect.width = -rect.width;
        c.m[2] += 2.0f * cx * m[0];
        c.m[5] += 2.0f * cx * m[3];
        c.m[0] = -m[0];
        c.m[3] = -m[3];
    }
    if (rect.height < 0.0f) {
        const float cy = rect.y + rect.height * 0.5f;
        c.rect.y += rect.height;
        c.rect.height = -rect.height;
        c.m[2] += 2.0f * cy * m[1];
        c.m[5] += 2.0f * cy * m[4];
        c.m[1] = -m[1];
        c.m[4] = -m[4];
    }
    return c;
}

Canvas* Graphic::canvas() const {
    return IsAlive() ? Canvas::Of(gameObject()) : nullptr;
}

bool Graphic::IsRaycastLocationValid(const Vector2&) const {
    return true;
}

void Graphic::PopulateDrawList(DrawList&, const DrawContext&) const {}

bool Graphic::Drawable(const DrawContext& context, DrawContext& upright, Color& color) const {
    upright = context.Upright();
    color = m_color;
    color.a *= upright.alpha;
    const Rect& r = upright.rect;
    // A NaN side fails the comparisons, an infinite one the product.
    return color.a > 0.0f && r.width > 0.0f && r.height > 0.0f && std::isfinite(r.width * r.height);
}

}  // namespace Engine::UI
