/*
 * Shows one selectable label and reports presses on it. Setup stores the label and the press
 * callback, and SetSelected keeps the state and recolours the parts. A press changes nothing here
 * by itself: the callback's owner decides and calls SetSelected back.
 */
#include "server/ABTestOptionItem.h"

#include "platform/engine/ComponentRegistry.h"

namespace ZBServer {

namespace {

// The palette's police blue for the chosen group, light grey for the others.
constexpr Engine::Color CHOSEN{0x1F / 255.0f, 0x5F / 255.0f, 0xBF / 255.0f, 1.0f};
// Dividing by a float keeps the fraction: 0xD9 is 217, so red is about 0.85.
constexpr Engine::Color NOT_CHOSEN{0xD9 / 255.0f, 0xDE / 255.0f, 0xE7 / 255.0f, 1.0f};
constexpr Engine::Color NAVY{0x14 / 255.0f, 0x21 / 255.0f, 0x3D / 255.0f, 1.0f};
constexpr Engine::Color WHITE{1.0f, 1.0f, 1.0f, 1.0f};

}  // namespace

void ABTestOptionItem::RegisterType() {
    Engine::ComponentRegistry::Register<ABTestOptionItem>(TYPE_NAME)
        .Field("m_backgroundImage", &ABTestOptionItem::m_backgroundImage)
        .Field("m_text", &ABTestOptionItem::m_text)
        .Method("OnPressed", &ABTestOptionItem::OnPressed);
}

void ABTestOptionItem::Setup(std::string label, std::function<void()> pressed) {
    // Group ids come from the packaged list, not from markup.
    if (Engine::UI::Text* text = m_text.Get()) text->SetPlainText(std::move(label));
    m_pressed = std::move(pressed);
    // Setup always ends unselected, so a caller marks the chosen option afterwards.
    SetSelected(false);
}

void ABTestOptionItem::SetSelected(bool selected) {
    m_selected = selected;
    if (Engine::UI::Image* background = m_backgroundImage.Get())
        background->SetColor(selected ? CHOSEN : NOT_CHOSEN);
    if (Engine::UI::Text* text = m_text.Get()) text->SetColor(selected ? WHITE : NAVY);
}

void ABTestOptionItem::OnPressed() {
    // Calling an empty std::function throws, so a press before Setup is ignored.
    if (m_pressed) m_pressed();
}

std::string ABTestOptionItem::GetLabel() const {
    const Engine::UI::Text* text = m_text.Get();
    return text ? text->text() : std::string();
}

}  // namespace ZBServer
