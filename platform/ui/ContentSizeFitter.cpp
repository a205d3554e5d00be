/*
 * Resizes a rectangle to its content's minimum or preferred size on each constrained axis.
 */
#include "platform/ui/ContentSizeFitter.h"

#include "platform/ui/RectTransform.h"

#include <cmath>

namespace Engine::UI {

void ContentSizeFitter::FitSelf(RectTransform& self, const Vector2& parentSize) {
    const FitMode modes[2] = {m_horizontalFit, m_verticalFit};
    // Starts from the current delta, so a skipped axis is written back unchanged. Wanting 120 with
    // anchors 0 and 1 in a parent 300 wide gives 120 - 300 = -180.
    Vector2 delta = self.sizeDelta();
    for (int axis = 0; axis < 2; ++axis) {
        if (modes[axis] == FitMode::Unconstrained) continue;
        LayoutSizes sizes;
        LayoutSizesOf(self, axis, sizes);
        const float want = modes[axis] == FitMode::MinSize ? sizes.min : sizes.preferred;
        if (!std::isfinite(want)) continue;
        // The size with its anchors kept: what the anchors span plus the delta.
        delta[axis] = want - (self.anchorMax()[axis] - self.anchorMin()[axis]) * parentSize[axis];
    }
    self.SetSizeDelta(delta);
}

}  // namespace Engine::UI
