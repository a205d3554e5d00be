#pragma once

#include "platform/engine/Vector2.h"
#include "platform/ui/UIBehaviour.h"

namespace Engine::UI {

class RectTransform;

// What a rectangle asks of the layout along one axis, in its canvas units:
// the least it can take, what it would like, and how much of any spare
// length it takes relative to its siblings (0: none).
struct LayoutSizes {
    float min = 0.0f;
    float preferred = 0.0f;
    float flexible = 0.0f;
};

// A rectangle's layout sizes along an axis (0 width, 1 height), from what
// is on its object: a graphic's natural size (a label's text), a layout
// group's need for its children, then a layout element's values where it
// sets them. False when nothing on it reports any: a plain rectangle.
bool LayoutSizesOf(const RectTransform& rt, int axis, LayoutSizes& out);
// A layout element on it asks the groups above it to leave it alone.
bool IgnoresLayout(const RectTransform& rt);

// A component that sets rectangles in the UI system's layout pass (kind
// LAYOUT_GROUP): first each one on a node may size the node itself
// (FitSelf, before the node is placed in its parent), then, once the node
// is placed, each may set the node's children (Arrange).
class LayoutController : public UIBehaviour {
public:
    // `parentSize`: the parent's rectangle in the parent's units.
    virtual void FitSelf(RectTransform& self, const Vector2& parentSize) {
        (void)self;
        (void)parentSize;
    }
    // Sets its children's values for a rectangle of this size (its own units).
    virtual void Arrange(const Vector2& size) { (void)size; }
    // What it needs for its children along an axis; false when it asks nothing.
    virtual bool Measure(int axis, LayoutSizes& out) const {
        (void)axis;
        (void)out;
        return false;
    }

protected:
    LayoutController() : UIBehaviour(LAYOUT_GROUP) {}
};

}  // namespace Engine::UI
