#pragma once

#include "platform/engine/Color.h"
#include "platform/engine/Rect.h"
#include "platform/engine/Vector2.h"
#include "platform/ui/UIBehaviour.h"

namespace Engine::UI {

class Canvas;
class DrawList;

// Where and how a graphic is drawn in this frame. `rect` is its rectangle in
// screen pixels as laid out, before any rotation; Map takes a point of that
// rectangle to where it lands on screen (rotation about the pivot, from the
// rect transforms above it), so a graphic builds its shapes in `rect` and
// maps each corner.
struct DrawContext {
    Rect rect;
    float alpha = 1.0f;        // of the canvas groups above it
    float unitScale = 1.0f;    // screen pixels per unit of its canvas
    float outputScale = 1.0f;  // target pixels per screen pixel (text is rasterised at it)
    // Affine map, row-major 2 x 3: identity unless turned.
    float m[6] = {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f};

    Vector2 Map(const Vector2& p) const {
        return {m[0] * p.x + m[1] * p.y + m[2], m[3] * p.x + m[4] * p.y + m[5]};
    }
    bool rotated() const { return m[1] != 0.0f || m[3] != 0.0f; }
    // The same drawing with a rectangle of positive width and height: the
    // mirror of a negative scale moves into the map, so a graphic builds
    // its shapes left to right and bottom to top and still shows flipped.
    DrawContext Upright() const;
};

// Something drawn on a canvas in its rect transform's rectangle: an image
// or a text. A raycast target is what a press lands on (the top-most one
// under the point takes it, whether or not anything acts on it); one that
// is not lets presses through. Its colour's alpha is multiplied by the
// canvas groups above it when drawn.
class Graphic : public UIBehaviour {
public:
    const Color& color() const { return m_color; }
    void SetColor(const Color& color) { m_color = color; }
    float alpha() const { return m_color.a; }
    void SetAlpha(float alpha) { m_color.a = alpha; }
    bool raycastTarget() const { return m_raycastTarget; }
    void SetRaycastTarget(bool on) { m_raycastTarget = on; }

    // The canvas it is drawn on, or null.
    Canvas* canvas() const;

    // Whether a press at that point, inside its rectangle, lands on it (true
    // here; a shaped graphic may say no). The point is in screen pixels as
    // the rectangle was laid out, before any turn: a press on a turned
    // graphic is turned back first.
    virtual bool IsRaycastLocationValid(const Vector2& screenPoint) const;
    // False for a graphic that only takes presses and draws nothing.
    virtual bool Draws() const { return true; }
    // Its natural size along an axis (0 width, 1 height) in canvas units,
    // for layout groups and fitters; false when it has none (an image).
    virtual bool NaturalSize(int axis, float& size) const {
        (void)axis;
        (void)size;
        return false;
    }
    // Adds its shapes for this frame (nothing here). Called only when a
    // frame is drawn, so a headless frame costs nothing for it.
    virtual void PopulateDrawList(DrawList& list, const DrawContext& context) const;
    // For PopulateDrawList: the context made upright (mirrors moved into its
    // map) and the colour with the groups' alpha; false when there is nothing
    // to draw (no alpha, an empty or endless rectangle).
    bool Drawable(const DrawContext& context, DrawContext& upright, Color& color) const;

protected:
    Graphic() : UIBehaviour(GRAPHIC) {}

    Color m_color = Color::white();
    bool m_raycastTarget = true;
};

}  // namespace Engine::UI
