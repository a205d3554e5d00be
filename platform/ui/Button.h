#pragma once

#include "platform/engine/Event.h"
#include "platform/engine/PersistentCall.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/UIBehaviour.h"

namespace Engine::UI {

// A press target that runs its calls when clicked: first the calls its file
// sets up (m_onClick, persistent calls), then the code listening to onClick.
// It acts only while interactable: its own switch on, every canvas group
// above it interactable, and itself active and enabled. It takes presses
// through the raycast targets on and under its object (its image, usually).
class Button final : public UIBehaviour,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler {
public:
    Button() : UIBehaviour(SELECTABLE) {}
    static void RegisterType();

    bool interactable() const { return m_interactable; }
    void SetInteractable(bool on) { m_interactable = on; }
    bool IsInteractable() const;
    // Held down by a pointer that went down on it.
    bool isPressed() const { return m_pressed; }

    PersistentCallList& persistentCalls() { return m_onClick; }
    Engine::Event<> onClick;

    // A click from code: the same as a pointer's, interactable or nothing.
    void Press();

    void OnPointerDown(const PointerEventData& eventData) override;
    void OnPointerUp(const PointerEventData& eventData) override;
    void OnPointerClick(const PointerEventData& eventData) override;
    void OnDisable() override { m_pressed = false; }

private:
    bool m_interactable = true;
    PersistentCallList m_onClick;
    bool m_pressed = false;
};

}  // namespace Engine::UI
