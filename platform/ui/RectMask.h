#pragma once

#include "platform/ui/UIBehaviour.h"

namespace Engine::UI {

// A window onto what is under it, as a scroll view's viewport: its
// rectangle clips its children's drawing (the draw list pushes a clip
// around them) and their presses (a press outside it reaches none of them,
// even where a child's rectangle reaches past it). Masks nest: what shows is
// what every mask above lets through, the intersection of their rectangles.
// Graphics on the mask's own object are not clipped by it.
//
// Clips are screen rectangles, not shapes: a turned mask (or one under a
// turned rectangle) clips by the axis-aligned bounds of its turned
// rectangle, so a little of the children shows past its turned edges.
class RectMask final : public UIBehaviour {
public:
    RectMask() : UIBehaviour(MASK) {}
    static void RegisterType();
};

}  // namespace Engine::UI
