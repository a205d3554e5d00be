/*
 * Turns touch-area presses into calls on one receiver: a press starts control, drag steps send
 * scaled offsets, a release stops it. The event handler only records the press state and the
 * anchor point; the pointer is polled by DragStep, run from whichever update callback
 * m_useFixedUpdate selects. Receiver, visual and canvas are refs resolved at each use, so each
 * step copes with one that is not there.
 */
#include "gameplay/controls/VirtualJoystick.h"

#include "gameplay/controls/CanvasPositioningExtensions.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Vector2.h"
#include "platform/input/Input.h"
#include "platform/ui/Canvas.h"

namespace ZBGameplay {

void VirtualJoystick::OnEnable() {
    TouchArea::Input.Subscribe(this, &VirtualJoystick::TouchArea_Input);
}

void VirtualJoystick::OnFirstFrame() {
    m_controllable = GetComponent<IJoyControllable>();
}

void VirtualJoystick::OnDisable() {
    if (m_mouseDown) {
        if (IJoyControllable* controllable = m_controllable.Get()) controllable->ControlStop();
    }
    TouchArea::Input.Unsubscribe(this, &VirtualJoystick::TouchArea_Input);
    m_mouseDown = false;
    m_moving = false;
}

void VirtualJoystick::OnDestroy() {
    // OnDisable came first and released the press: normally nothing is left.
    if (m_mouseDown) {
        if (IJoyControllable* controllable = m_controllable.Get()) controllable->ControlStop();
    }
}

void VirtualJoystick::RegisterControllable(IJoyControllable* controllable, bool useFixedUpdate) {
    m_controllable = controllable;
    m_useFixedUpdate = useFixedUpdate;
}

void VirtualJoystick::DeregisterControllble() {
    m_controllable.Reset();
}

void VirtualJoystick::RegisterUIVisuals(Engine::GameObject* uiVIsual) {
    m_uiVisuals = uiVIsual;
}

void VirtualJoystick::SetCanvas(Engine::UI::Canvas* canvas) {
    m_canvas = canvas;
}

void VirtualJoystick::TouchArea_Input(TouchArea::PressType press) {
    IJoyControllable* controllable = m_controllable.Get();
    if (!controllable) return;
    if (press == TouchArea::UP) {
        // Both flags are cleared before ControlStop, so a receiver that reads mouseDown() or
        // moving() from that call already sees the press as over.
        m_mouseDown = false;
        m_moving = false;
        controllable->ControlStop();
        HideVisual();
        return;
    }
    m_mouseDown = true;
    controllable->ControlStart();
    m_initialMousePress = Engine::Input::mousePosition();
    ShowVisual(m_initialMousePress);
}

void VirtualJoystick::OnUpdate() {
    if (!m_useFixedUpdate) DragStep();
}

void VirtualJoystick::OnFixedUpdate() {
    if (m_useFixedUpdate) DragStep();
}

void VirtualJoystick::DragStep() {
    IJoyControllable* controllable = m_controllable.Get();
    if (!m_mouseDown || !controllable) return;
    const float width = static_cast<float>(Engine::Screen::width());
    // The width divides the offset below, so a screen without one ends the step here.
    if (width <= 0.0f) return;
    const Engine::Vector3 pointer = Engine::Input::mousePosition();
    Engine::Vector3 offset = (pointer - m_initialMousePress) / width;
    const float length = offset.magnitude();
    // The dead zone gates only the start of a drag. On a screen 1000 wide with the default 0.05, a
    // first move of 40 sends nothing, but after a longer move has set m_moving, coming back to 40
    // sends 0.04.
    if (length > m_deadZone) {
        m_moving = true;
    } else if (!m_moving) {
        return;
    }
    if (length > m_followDistance) {
        const Engine::Vector3 direction = offset / length;
        offset = direction * m_followDistance;
        // Moves the anchor so that it trails the pointer by exactly the follow distance. With
        // width 1000 and distance 0.3, a pointer 400 to the right gives length 0.4: the offset is
        // cut to 0.3 and the anchor moves 100 to the right. Turning back therefore shows in the
        // offset at once.
        m_initialMousePress = pointer - direction * (m_followDistance * width);
        ShowVisual(m_initialMousePress);
    }
    controllable->ControlChanged(Engine::Vector2(offset.x * m_factor, offset.y * m_factor));
}

void VirtualJoystick::ShowVisual(const Engine::Vector3& screenPosition) {
    Engine::GameObject* visual = m_uiVisuals.Get();
    if (!visual) return;
    visual->SetActive(true);
    // Without a canvas there is nothing to convert the position with, so the visual is shown where
    // it already stands.
    if (const Engine::UI::Canvas* canvas = m_canvas.Get()) {
        visual->transform().SetLocalPosition(
            CanvasPositioningExtensions::ScreenToCanvasPosition(*canvas, screenPosition));
    }
}

void VirtualJoystick::HideVisual() {
    if (Engine::GameObject* visual = m_uiVisuals.Get()) visual->SetActive(false);
}

}  // namespace ZBGameplay
