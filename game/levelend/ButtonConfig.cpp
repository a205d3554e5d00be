/*
 * Puts null-checked operations over the four references of one reward button, so the panel can
 * drive it without testing its parts. The setters are const because they change the objects
 * referred to, not this struct, which lets VideoEarningsButtons work through const references.
 */
#include "game/levelend/ButtonConfig.h"

#include "platform/engine/ComponentRegistry.h"

void ButtonConfig::RegisterType() {
    // Registered with RegisterData, as a plain struct held in a component's field, not as a
    // component of its own.
    Engine::ComponentRegistry::RegisterData<ButtonConfig>(TYPE_NAME)
        .Field("m_anim", &ButtonConfig::m_anim)
        .Field("m_text", &ButtonConfig::m_text)
        .Field("m_button", &ButtonConfig::m_button)
        .Field("m_visual", &ButtonConfig::m_visual);
}

void ButtonConfig::SetActive(bool active) const {
    if (Engine::GameObject* visual = m_visual.Get()) visual->SetActive(active);
}

void ButtonConfig::SetButtonText(const std::string& text) const {
    if (Engine::UI::Text* label = m_text.Get()) label->SetText(text);
}

void ButtonConfig::SetButtonInteractable(bool interactable) const {
    if (Engine::UI::Button* button = m_button.Get()) button->SetInteractable(interactable);
}

void ButtonConfig::PlayAnimation(const std::string& animationName) const {
    if (ZBCore::UI::UIAnimator* anim = m_anim.Get()) anim->PlayAnimation(animationName);
}

// A missing visual counts as not shown, just as a missing button counts as not interactable.
bool ButtonConfig::IsShown() const {
    const Engine::GameObject* visual = m_visual.Get();
    return visual && visual->activeSelf();
}

bool ButtonConfig::IsInteractable() const {
    const Engine::UI::Button* button = m_button.Get();
    return button && button->interactable();
}
