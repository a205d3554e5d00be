#include "platform/ui/LayoutGroup.h"

#include "platform/engine/GameObject.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <vector>

namespace Engine::UI {

namespace {

// Column and row of an anchor as fractions: left 0 .. right 1, upper 0 .. lower 1.
float AlongX(TextAnchor a) {
    return static_cast<float>(static_cast<int>(a) % 3) * 0.5f;
}
float AlongY(TextAnchor a) {
    return static_cast<float>(static_cast<int>(a) / 3) * 0.5f;
}

}  // namespace

void HorizontalOrVerticalLayoutGroup::Arrange(const Vector2& size) {
    std::vector<RectTransform*> children;
    const Transform& self = transform();
    for (int i = 0; i < self.childCount(); ++i) {
        Transform* t = self.GetChild(i);
        auto* rt = RectTransform::Of(t);
        if (rt && t->gameObject().activeSelf() && !t->gameObject().IsPendingDestroy())
            children.push_back(rt);
    }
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
    for (RectTransform* c : children) {
        Vector2 s = Vector2::Scale(c->anchorMax() - c->anchorMin(), size) + c->sizeDelta();
        if (control[main] && expand[main]) s[main] = std::max(0.0f, (inner[main] - gaps) / n);
        if (control[cross] && expand[cross]) s[cross] = std::max(0.0f, inner[cross]);
        sizes.push_back(s);
    }
    float used = gaps;
    for (const Vector2& s : sizes)
        used += s[main];
    const float spare =
        !control[main] && expand[main] ? std::max(0.0f, inner[main] - used) / n : 0.0f;
    const float line = used + spare * n;
    // Distance from the start edge (left, or top) of the rectangle.
    const float startPad = static_cast<float>(m_vertical ? m_padding.top : m_padding.left);
    const float crossPad = static_cast<float>(m_vertical ? m_padding.left : m_padding.top);
    float at = startPad + (inner[main] - line) * align[main];
    for (std::size_t i = 0; i < children.size(); ++i) {
        RectTransform* c = children[i];
        const Vector2 s = sizes[i];
        const float slot = s[main] + spare;
        float offset[2];
        offset[main] = at + (slot - s[main]) * align[main];
        offset[cross] = crossPad + (inner[cross] - s[cross]) * align[cross];
        at += slot + m_spacing;
        // Upper-left anchors: x grows right, y grows down from the top edge.
        const float x = offset[0];
        const float y = offset[1];
        c->SetAnchorMin({0.0f, 1.0f});
        c->SetAnchorMax({0.0f, 1.0f});
        c->SetSizeDelta(s);
        c->SetAnchoredPosition({x + s.x * c->pivot().x, -(y + s.y * (1.0f - c->pivot().y))});
    }
}

}  // namespace Engine::UI
