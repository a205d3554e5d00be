/*
 * Turns the shared touch events into a drag offset for one receiver. A press stores the pointer
 * position, OnUpdate measures the pointer against it each frame, and a release ends the drag.
 * m_mouseDown lasts from press to release, m_moving from first leaving the dead zone.
 */
#include "gameplay/controls/OffsetControl.h"

#include "platform/engine/Screen.h"
#include "platform/engine/Vector2.h"
#include "platform/input/Input.h"

namespace ZBGameplay {

void OffsetControl::OnCreate() {
    TouchArea::Input.Subscribe(this, &OffsetControl::TouchArea_Input);
}

void OffsetControl::OnDestroy() {
    // The event is static and outlives this object, so the handler has to come off here.
    TouchArea::Input.Unsubscribe(this, &OffsetControl::TouchArea_Input);
}

void OffsetControl::RegisterControllable(IOffsetControllable* controllable) {
    m_controllable = controllable;
}

void OffsetControl::DeregisterControllble() {
    m_controllable.Reset();
}

void OffsetControl::ResetOffset() {
    if (m_mouseDown) m_initialMousePress = Engine::Input::mousePosition();
}

void OffsetControl::TouchArea_Input(TouchArea::PressType press) {
    IOffsetControllable* controllable = m_controllable.Get();
    if (!controllable) return;
    if (press == TouchArea::UP) {
        m_mouseDown = false;
        m_moving = false;
        controllable->ControlStop();
        return;
    }
    m_mouseDown = true;
    controllable->ControlStart();
    m_initialMousePress = Engine::Input::mousePosition();
}

void OffsetControl::OnUpdate() {
    IOffsetControllable* controllable = m_controllable.Get();
    if (!m_mouseDown || !controllable) return;
    const float width = static_cast<float>(Engine::Screen::width());
    if (width <= 0.0f) return;
    // Both axes are divided by the width, so equal pixel distances give equal offsets.
    const Engine::Vector3 offset = (Engine::Input::mousePosition() - m_initialMousePress) / width;
    // Tested before m_factor is applied: at 0.05 on a 1000 pixel wide screen, the pointer must
    // move more than 50 pixels.
    if (offset.magnitude() > m_deadZone) {
        m_moving = true;
    } else if (!m_moving) {
        return;
    }
    controllable->ControlChanged(Engine::Vector2(offset.x * m_factor, offset.y * m_factor));
}

}  // namespace ZBGameplay
