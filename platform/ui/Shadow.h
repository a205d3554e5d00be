#pragma once

#include "platform/engine/Color.h"
#include "platform/engine/Vector2.h"
#include "platform/ui/UIBehaviour.h"

namespace Engine::UI {

// A drop shadow under the text on its object: the text drawn once more,
// moved by effectDistance (canvas units, x right, y up) in effectColor,
// before the text itself. The copy fades with the text (its alpha times
// the text's). Effects on one object draw in the order they were added.
class Shadow : public UIBehaviour {
public:
    Shadow() : UIBehaviour(OTHER) {}
    static void RegisterType();

    const Color& effectColor() const { return m_effectColor; }
    void SetEffectColor(const Color& c) { m_effectColor = c; }
    const Vector2& effectDistance() const { return m_effectDistance; }
    void SetEffectDistance(const Vector2& d) { m_effectDistance = d; }

    // Where its copies go, in canvas units from the text; returns how many.
    virtual int CopyOffsets(Vector2 (&out)[4]) const;

protected:
    Color m_effectColor{0.0f, 0.0f, 0.0f, 0.5f};
    Vector2 m_effectDistance{1.0f, -1.0f};
};

}  // namespace Engine::UI
