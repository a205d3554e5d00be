#pragma once

#include "platform/ui/UIBehaviour.h"

namespace Engine {
template <class T>
class ComponentTypeBuilder;
}

namespace Engine::UI {

// Overrides what a rectangle asks of the layout groups and fitters above
// and on it (LayoutSizesOf): each value it sets (0 or more) replaces the
// one its graphic or group reports; a negative one leaves that one be.
// With ignoreLayout on, the groups above it skip it and leave its
// rectangle as it is.
class LayoutElement final : public UIBehaviour {
public:
    LayoutElement() : UIBehaviour(LAYOUT_ELEMENT) {}
    static void RegisterType();

    bool ignoreLayout() const { return m_ignoreLayout; }
    void SetIgnoreLayout(bool on) { m_ignoreLayout = on; }
    void SetMinSize(float width, float height) {
        m_minWidth = width;
        m_minHeight = height;
    }
    void SetPreferredSize(float width, float height) {
        m_preferredWidth = width;
        m_preferredHeight = height;
    }
    void SetFlexibleSize(float width, float height) {
        m_flexibleWidth = width;
        m_flexibleHeight = height;
    }
    float minSize(int axis) const { return axis == 0 ? m_minWidth : m_minHeight; }
    float preferredSize(int axis) const { return axis == 0 ? m_preferredWidth : m_preferredHeight; }
    float flexibleSize(int axis) const { return axis == 0 ? m_flexibleWidth : m_flexibleHeight; }

private:
    bool m_ignoreLayout = false;
    float m_minWidth = -1.0f;
    float m_minHeight = -1.0f;
    float m_preferredWidth = -1.0f;
    float m_preferredHeight = -1.0f;
    float m_flexibleWidth = -1.0f;
    float m_flexibleHeight = -1.0f;
};

}  // namespace Engine::UI
