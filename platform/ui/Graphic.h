#pragma once

#include "platform/engine/Color.h"
#include "platform/engine/Vector2.h"
#include "platform/ui/UIBehaviour.h"

namespace Engine::UI {

class Canvas;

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

    // Whether a press at that screen point, inside its rectangle, lands on
    // it (true here; a shaped graphic may say no).
    virtual bool IsRaycastLocationValid(const Vector2& screenPoint) const;
    // False for a graphic that only takes presses and draws nothing.
    virtual bool Draws() const { return true; }

protected:
    Graphic() : UIBehaviour(GRAPHIC) {}

    Color m_color = Color::white();
    bool m_raycastTarget = true;
};

}  // namespace Engine::UI
