/*
 * Places a group's children in a row or column and measures the room they need. Arrange collects
 * the children, settles their sizes, then walks the line and writes each rectangle through
 * SetChildRect. Measure goes over the same children without changing them, which lets a parent
 * group ask for this one's needs before arranging it. Axis 0 is width and 1 is height throughout,
 * so one body of code serves both directions.
 */
#include "platform/ui/LayoutGroup.h"

#include "platform/engine/GameObject.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <vector>

namespace Engine::UI {

std::vector<RectTransform*> LayoutGroup::LayoutChildren() const {
    std::vector<RectTransform*> children;
    const Transform& self = transform();
    for (int i = 0; i < self.childCount(); ++i) {
        Transform* t = self.GetChild(i);
        auto* rt = RectTransform::Of(t);
        // A child waiting to be destroyed is still among the transform's children; skipping it
        // closes its gap at once.
        if (rt && t->gameObject().activeSelf() && !t->gameObject().IsPendingDestroy() &&
            !IgnoresLayout(*rt))
            children.push_back(rt);
    }
    return children;
}

void LayoutGroup::SetChildRect(RectTransform& child, float x, float y, const Vector2& size) {
    // Upper-left anchors: x grows right, y grows down from the top edge.
    child.SetAnchorMin({0.0f, 1.0f});
    child.SetAnchorMax({0.0f, 1.0f});
    // With both anchors at one point the parent adds nothing to the size, so the size delta is the
    // whole size.
    child.SetSizeDelta(size);
    // The position is that of the pivot, with y up. A 100 by 40 child with a central pivot, at x
    // 10 and y 20, gets (60, -40).
    child.SetAnchoredPosition(
        {x + size.x * child.pivot().x, -(y + size.y * (1.0f - child.pivot().y))});
}

namespace {

// What one child asks along an axis; `reported` false for a plain rectangle.
struct ChildSizes {
    LayoutSizes sizes;
    bool reported = false;
};

ChildSizes SizesOf(const RectTransform& child, int axis) {
    ChildSizes c;
    c.reported = LayoutSizesOf(child, axis, c.sizes);
    return c;
}

float OwnSize(const RectTransform& child, const Vector2& parentSize, int axis) {
    // The part of the parent between the anchors plus the delta: anchors 0 and 1 in a parent of
    // 200 with delta -20 give 180. For a child already placed by SetChildRect this gives back the
    // size set then.
    return (child.anchorMax()[axis] - child.anchorMin()[axis]) * parentSize[axis] +
           child.sizeDelta()[axis];
}

}  // namespace

void HorizontalOrVerticalLayoutGroup::Arrange(const Vector2& size) {
    const std::vector<RectTransform*> children = LayoutChildren();
    if (children.empty()) return;
    const int main = m_vertical ? 1 : 0;
    const int cross = 1 - main;
    const float inner[2] = {size.x - static_cast<float>(m_padding.left + m_padding.right),
                            size.y - static_cast<float>(m_padding.top + m_padding.bottom)};
    const bool control[2] = {m_childControlWidth, m_childControlHeight};
    const bool expand[2] = {m_childForceExpandWidth, m_childForceExpandHeight};
    const float align[2] = {AlongX(m_childAlignment), AlongY(m_childAlignment)};
    const float n = static_cast<float>(children.size());
    const float gaps = m_spacing * (n - 1.0f);

    // Sizes, in this rectangle's units.
    std::vector<Vector2> sizes;
    sizes.reserve(children.size());
    std::vector<LayoutSizes> along;
    along.reserve(children.size());
    float sumMin = 0.0f, sumPreferred = 0.0f, sumFlexible = 0.0f;
    for (RectTransform* c : children) {
        // Starts from the child's own size, which stands on an axis the group does not control.
        Vector2 s{OwnSize(*c, size, 0), OwnSize(*c, size, 1)};
        if (control[cross]) {
            const ChildSizes cs = SizesOf(*c, cross);
            if (expand[cross]) {
                s[cross] = std::max(0.0f, inner[cross]);
            } else if (cs.reported) {
                s[cross] = cs.sizes.preferred;
            }
        }
        if (control[main]) {
            ChildSizes cs = SizesOf(*c, main);
            // Equal least and preferred sizes keep a plain child from shrinking when the line is
            // short.
            if (!cs.reported && !expand[main]) cs.sizes.min = cs.sizes.preferred = s[main];
            if (expand[main]) cs.sizes.flexible = std::max(cs.sizes.flexible, 1.0f);
            cs.sizes.min = std::min(cs.sizes.min, cs.sizes.preferred);
            along.push_back(cs.sizes);
            sumMin += cs.sizes.min;
            sumPreferred += cs.sizes.preferred;
            sumFlexible += cs.sizes.flexible;
        }
        sizes.push_back(s);
    }
    if (control[main]) {
        const float room = std::max(0.0f, inner[main] - gaps);
        // Short of room: from preferred towards least; spare room: by flexible sizes.
        const float shrink = room < sumPreferred && sumPreferred > sumMin
                                 ? std::clamp((room - sumMin) / (sumPreferred - sumMin), 0.0f, 1.0f)
                                 : 1.0f;
        const float spare = std::max(0.0f, room - sumPreferred);
        for (std::size_t i = 0; i < children.size(); ++i) {
            const LayoutSizes& l = along[i];
            float s = l.min + (l.preferred - l.min) * shrink;
            // Preferred sizes of 50 and 50 with flexible 1 and 3 in a room of 180 leave 80 spare,
            // giving 70 and 110. If no child is flexible, the spare length is left to the
            // alignment.
            if (sumFlexible > 0.0f) s += spare * l.flexible / sumFlexible;
            sizes[i][main] = s;
        }
    }
    float used = gaps;
    for (const Vector2& s : sizes)
        used += s[main];
    // The spare length per child, added to its slot and not its size. Two children of 50 in 300
    // without spacing get slots of 150; centred, they start at 50 and 200.
    const float spare =
        !control[main] && expand[main] ? std::max(0.0f, inner[main] - used) / n : 0.0f;
    const float line = used + spare * n;
    // Distance from the start edge (left, or top) of the rectangle.
    const float startPad = static_cast<float>(m_vertical ? m_padding.top : m_padding.left);
    const float crossPad = static_cast<float>(m_vertical ? m_padding.left : m_padding.top);
    // A line longer than the inner length makes this difference negative: centred, it sticks out
    // at both ends, and aligned to the start, only at the far end.
    float at = startPad + (inner[main] - line) * align[main];
    for (std::size_t i = 0; i < children.size(); ++i) {
        const Vector2 s = sizes[i];
        const float slot = s[main] + spare;
        // Indexed by axis, so entry 0 is x and entry 1 is y whichever way the line runs.
        float offset[2];
        offset[main] = at + (slot - s[main]) * align[main];
        offset[cross] = crossPad + (inner[cross] - s[cross]) * align[cross];
        at += slot + m_spacing;
        SetChildRect(*children[i], offset[0], offset[1], s);
    }
}

bool HorizontalOrVerticalLayoutGroup::Measure(int axis, LayoutSizes& out) const {
    const std::vector<RectTransform*> children = LayoutChildren();
    const bool controls = axis == 0 ? m_childControlWidth : m_childControlHeight;
    const int main = m_vertical ? 1 : 0;
    // Needed for children whose anchors span part of this rectangle; their own size depends on its
    // present size.
    const Vector2 here = rectTransform() ? rectTransform()->rect().size() : Vector2{};
    LayoutSizes total;
    for (RectTransform* c : children) {
        LayoutSizes l;
        if (!controls || !LayoutSizesOf(*c, axis, l)) {
            // A rectangle it does not size asks for the size it has.
            l.min = l.preferred = OwnSize(*c, here, axis);
        }
        // Sizes add up along the line, but across it the largest child decides. A column of
        // heights 30 and 50 with spacing 10 and padding 5 above and below asks for 100.
        if (axis == main) {
            total.min += l.min;
            total.preferred += l.preferred;
        } else {
            total.min = std::max(total.min, l.min);
            total.preferred = std::max(total.preferred, l.preferred);
        }
        // The largest, not the sum, on both axes: three children of flexible 1 make the group
        // weigh 1 among its siblings.
        total.flexible = std::max(total.flexible, l.flexible);
    }
    if (axis == main && children.size() > 1) {
        const float gaps = m_spacing * static_cast<float>(children.size() - 1);
        total.min += gaps;
        total.preferred += gaps;
    }
    const float pad = static_cast<float>(axis == 0 ? m_padding.left + m_padding.right
                                                   : m_padding.top + m_padding.bottom);
    // Padding counts even without children, so an empty group still reports, asking for its
    // padding alone.
    out = {total.min + pad, total.preferred + pad, total.flexible};
    return true;
}

}  // namespace Engine::UI
