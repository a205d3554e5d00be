#pragma once

#include "platform/engine/Vector2.h"
#include "platform/ui/LayoutController.h"
#include "platform/ui/Text.h"

#include <vector>

namespace Engine {
template <class T>
class ComponentTypeBuilder;
}

namespace Engine::UI {

// Space kept free inside a rectangle's edges, in its units.
struct RectOffset {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
};

// Sets its children's rectangles inside its own, in its padding, once the
// node is placed: every active child that does not ignore layout
// (LayoutElement), in child order. Each child gets both anchors at the
// upper-left corner, its size and its anchored position.
class LayoutGroup : public LayoutController {
public:
    const RectOffset& padding() const { return m_padding; }
    void SetPadding(const RectOffset& p) { m_padding = p; }
    TextAnchor childAlignment() const { return m_childAlignment; }
    void SetChildAlignment(TextAnchor a) { m_childAlignment = a; }

protected:
    LayoutGroup() = default;

    // The children it lays out, in order.
    std::vector<RectTransform*> LayoutChildren() const;
    // Puts a child's upper-left corner `x` right of and `y` down from this
    // rectangle's upper-left corner, at that size.
    static void SetChildRect(RectTransform& child, float x, float y, const Vector2& size);
    // The anchor's column and row as fractions: left 0 .. right 1, upper 0 .. lower 1.
    static float AlongX(TextAnchor a) { return static_cast<float>(static_cast<int>(a) % 3) * 0.5f; }
    static float AlongY(TextAnchor a) { return static_cast<float>(static_cast<int>(a) / 3) * 0.5f; }

    RectOffset m_padding;
    TextAnchor m_childAlignment = TextAnchor::UpperLeft;
};

// Places its active children one after the other, down (vertical) or across
// (horizontal), inside its padding with `spacing` between them; the UI
// system does it in every layout pass, before it lays the children out, by
// setting their anchors (both at the upper-left corner), size and anchored
// position. Along the line a child keeps its own size unless the group
// controls it: then with force-expand the children share the line equally.
// A child the group does not size but force-expands gets an equal share of
// the spare length as a slot and sits in it by the alignment. Across the
// line a controlled, force-expanded child fills the inner width (height);
// otherwise it keeps its size and sits by the alignment. The line as a
// whole sits in the group by the alignment.
//
// Children that report layout sizes (LayoutSizesOf: a label, a layout
// element, a group) and that the group controls take their preferred size;
// along the line any spare length goes to them by their flexible sizes
// (force-expand counts as at least 1), and a line too short shrinks them
// from preferred towards their least size. A controlled child reporting
// nothing counts as size 0 there, and keeps its own size when nothing
// expands it.
class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
public:
    float spacing() const { return m_spacing; }
    void SetSpacing(float s) { m_spacing = s; }
    void SetChildControlSize(bool width, bool height) {
        m_childControlWidth = width;
        m_childControlHeight = height;
    }
    void SetChildForceExpand(bool width, bool height) {
        m_childForceExpandWidth = width;
        m_childForceExpandHeight = height;
    }

    void Arrange(const Vector2& size) override;
    bool Measure(int axis, LayoutSizes& out) const override;

protected:
    // The fields both kinds register (UITypes.cpp).
    template <class T>
    static void RegisterFields(ComponentTypeBuilder<T> type);

    explicit HorizontalOrVerticalLayoutGroup(bool vertical) : m_vertical(vertical) {}

    float m_spacing = 0.0f;
    bool m_childControlWidth = false;
    bool m_childControlHeight = false;
    bool m_childForceExpandWidth = true;
    bool m_childForceExpandHeight = true;

private:
    bool m_vertical;
};

class VerticalLayoutGroup final : public HorizontalOrVerticalLayoutGroup {
public:
    VerticalLayoutGroup() : HorizontalOrVerticalLayoutGroup(true) {}
    static void RegisterType();
};

class HorizontalLayoutGroup final : public HorizontalOrVerticalLayoutGroup {
public:
    HorizontalLayoutGroup() : HorizontalOrVerticalLayoutGroup(false) {}
    static void RegisterType();
};

}  // namespace Engine::UI
