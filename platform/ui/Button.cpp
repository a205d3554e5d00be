#include "platform/ui/Button.h"

#include "platform/engine/GameObject.h"
#include "platform/ui/CanvasGroup.h"

namespace Engine::UI {

bool Button::IsInteractable() const {
    return m_interactable && isActiveAndEnabled() &&
           CanvasGroup::EffectOn(gameObject()).interactable;
}

void Button::Press() {
    if (!IsInteractable()) return;
    const Ref<Button> self(this);
    m_onClick.Invoke();
    if (self) onClick.Invoke();
}

void Button::OnPointerDown(const PointerEventData&) {
    if (IsInteractable()) m_pressed = true;
}

void Button::OnPointerUp(const PointerEventData&) {
    m_pressed = false;
}

void Button::OnPointerClick(const PointerEventData&) {
    Press();
}

}  // namespace Engine::UI
