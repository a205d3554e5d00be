#pragma once

#include "platform/engine/Color.h"
#include "platform/engine/Event.h"
#include "platform/engine/PersistentCall.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Vector3.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/UIBehaviour.h"

namespace Engine::UI {

class Graphic;

// The tint of a button's target graphic in each state, times the graphic's
// own colour.
struct ButtonColors {
    Color normal = Color::white();
    Color pressed{0.78f, 0.78f, 0.78f, 1.0f};
    Color disabled{0.78f, 0.78f, 0.78f, 0.5f};
};

// The scale of a button's target graphic in each state, times its own.
struct ButtonScales {
    float normal = 1.0f;
    float pressed = 0.95f;
    float disabled = 1.0f;
};

// A press target that runs its calls when clicked: first the calls its file
// sets up (m_onClick, persistent calls), then the code listening to onClick.
// A hold control (an accelerator) uses its press and release calls instead:
// m_onPointerDown when a pointer goes down on it while interactable, and
// m_onPointerUp when that pointer is released (anywhere), unless the button
// was switched off or disabled meanwhile, which lets go silently.
// It acts only while interactable: its own switch on, every canvas group
// above it interactable, and itself active and enabled. It takes presses
// through the raycast targets on and under its object (its image, usually).
//
// It shows its state on a target graphic (m_targetGraphic; none: nothing
// shown): pressed while a pointer that went down on it is held, disabled
// while it is not interactable, else normal. Its transition says how: the
// graphic's colour times the state's tint, its scale times the state's
// scale, or both. The graphic's own colour and scale are what it stood at
// when the button first showed a state, or what another writer set since;
// switching the button off puts them back.
//
//   "m_transition": 1, "m_targetGraphic": {"ref": "Button"},
//   "m_colors": {"normal": [1, 1, 1, 1], "pressed": [0.8, 0.8, 0.8, 1],
//                "disabled": [0.8, 0.8, 0.8, 0.5]},
//   "m_scales": {"normal": 1, "pressed": 0.95, "disabled": 1}
class Button final : public UIBehaviour,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler {
public:
    enum class Transition : int { None = 0, ColorTint = 1, Scale = 2, ColorTintAndScale = 3 };
    enum class State { Normal, Pressed, Disabled };

    Button() : UIBehaviour(SELECTABLE) {}
    static void RegisterType();

    bool interactable() const { return m_interactable; }
    void SetInteractable(bool on);
    bool IsInteractable() const;
    // Held down by a pointer that went down on it.
    bool isPressed() const { return m_pressed; }
    // The state it shows now.
    State state() const;

    Transition transition() const { return m_transition; }
    void SetTransition(Transition transition);
    Graphic* targetGraphic() const { return m_targetGraphic.Get(); }
    void SetTargetGraphic(Graphic* graphic);
    const ButtonColors& colors() const { return m_colors; }
    void SetColors(const ButtonColors& colors);
    const ButtonScales& scales() const { return m_scales; }
    void SetScales(const ButtonScales& scales);

    PersistentCallList& persistentCalls() { return m_onClick; }
    PersistentCallList& pointerDownCalls() { return m_onPointerDown; }
    PersistentCallList& pointerUpCalls() { return m_onPointerUp; }
    Engine::Event<> onClick;

    // A click from code: the same as a pointer's, interactable or nothing.
    void Press();

    void OnPointerDown(const PointerEventData& eventData) override;
    void OnPointerUp(const PointerEventData& eventData) override;
    void OnPointerClick(const PointerEventData& eventData) override;
    void OnEnable() override;
    void OnDisable() override;
    // A canvas group above may have changed whether it is interactable.
    void OnLateUpdate() override;

private:
    // Shows the state on the target graphic; `restore` puts its own colour and scale back.
    void Show(bool restore = false);

    bool m_interactable = true;
    PersistentCallList m_onClick;
    PersistentCallList m_onPointerDown;
    PersistentCallList m_onPointerUp;
    Transition m_transition = Transition::ColorTint;
    Ref<Graphic> m_targetGraphic;
    ButtonColors m_colors;
    ButtonScales m_scales;
    bool m_pressed = false;

    // The target as it stood (its own colour and scale) and as last written.
    Ref<Graphic> m_shownOn;
    Color m_baseColor;
    Color m_writtenColor;
    Vector3 m_baseScale;
    Vector3 m_writtenScale;
    bool m_tinted = false;
    bool m_scaled = false;
};

}  // namespace Engine::UI
