#pragma once

#include "platform/ui/LayoutController.h"

namespace Engine::UI {

// Sizes its own rectangle to what is on it asks (LayoutSizesOf: a label's
// text, a group's children), per axis: Unconstrained leaves the axis be,
// MinSize takes the least size, PreferredSize the one it would like. It
// sets the size keeping the anchors, so a label with one grows with its
// text about its pivot. Not for a child a layout group sizes: the group's
// size wins the axes it controls only until this node is laid out.
class ContentSizeFitter final : public LayoutController {
public:
    enum class FitMode : int { Unconstrained = 0, MinSize = 1, PreferredSize = 2 };

    static void RegisterType();

    FitMode horizontalFit() const { return m_horizontalFit; }
    FitMode verticalFit() const { return m_verticalFit; }
    void SetHorizontalFit(FitMode m) { m_horizontalFit = m; }
    void SetVerticalFit(FitMode m) { m_verticalFit = m; }

    void FitSelf(RectTransform& self, const Vector2& parentSize) override;

private:
    FitMode m_horizontalFit = FitMode::Unconstrained;
    FitMode m_verticalFit = FitMode::Unconstrained;
};

}  // namespace Engine::UI
