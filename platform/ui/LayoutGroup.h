#pragma once

#include "platform/engine/Vector2.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIBehaviour.h"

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
class HorizontalOrVerticalLayoutGroup : public UIBehaviour {
public:
    const RectOffset& padding() const { return m_padding; }
    void SetPadding(const RectOffset& p) { m_padding = p; }
    float spacing() const { return m_spacing; }
    void SetSpacing(float s) { m_spacing = s; }
    TextAnchor childAlignment() const { return m_childAlignment; }
    void SetChildAlignment(TextAnchor a) { m_childAlignment = a; }
    void SetChildControlSize(bool width, bool height) {
        m_childControlWidth = width;
        m_childControlHeight = height;
    }
    void SetChildForceExpand(bool width, bool height) {
        m_childForceExpandWidth = width;
        m_childForceExpandHeight = height;
    }

    // Sets its children's values for a rectangle of this size (its own units).
    void Arrange(const Vector2& size);

protected:
    // The fields both kinds register (UITypes.cpp).
    template <class T>
    static void RegisterFields(ComponentTypeBuilder<T> type);

    explicit HorizontalOrVerticalLayoutGroup(bool vertical)
        : UIBehaviour(LAYOUT_GROUP), m_vertical(vertical) {}

    RectOffset m_padding;
    float m_spacing = 0.0f;
    TextAnchor m_childAlignment = TextAnchor::UpperLeft;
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
