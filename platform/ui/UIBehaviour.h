#pragma once

#include "platform/engine/Component.h"

#include <cstdint>

namespace Engine::UI {

class RectTransform;

// Base of the UI toolkit's components. Each says what it is once, so the
// layout pass finds a node's canvas, group, layout, mask, graphic and layout
// element with one look
// at each component instead of a search per kind.
class UIBehaviour : public Component {
public:
    enum Kind : std::uint8_t {
        CANVAS = 1,
        CANVAS_GROUP = 2,
        LAYOUT_GROUP = 4,
        GRAPHIC = 8,
        SELECTABLE = 16,
        OTHER = 32,
        MASK = 64,
        LAYOUT_ELEMENT = 128,
    };

    ~UIBehaviour() override;

    std::uint8_t kind() const { return m_kind; }
    // The object's rect transform, or null when it has a plain one: the UI
    // system lays out and draws only UI components on rect transforms.
    RectTransform* rectTransform() const { return m_rect; }

protected:
    // Known to its object's rect transform from here until it is freed.
    explicit UIBehaviour(std::uint8_t kind);

private:
    std::uint8_t m_kind;
    RectTransform* m_rect = nullptr;
};

}  // namespace Engine::UI
