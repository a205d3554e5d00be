/*
 * Feeds one static press event from the UI's pointer callbacks, with further release paths for a
 * pointer let go elsewhere and for an area disabled or destroyed.
 */
#include "gameplay/controls/TouchArea.h"

#include "platform/input/Input.h"

namespace ZBGameplay {

void TouchArea::OnPointerDown(const Engine::UI::PointerEventData& /*eventData*/) {
    s_pressed = true;
    SendInputEvent(DOWN);
}

void TouchArea::OnPointerUp(const Engine::UI::PointerEventData& /*eventData*/) {
    s_pressed = false;
    SendInputEvent(UP);
}

void TouchArea::OnUpdate() {
    // Mouse button 0 is also the first finger.
    if (!m_workInScreenTransition || !s_pressed || !Engine::Input::GetMouseButtonUp(0)) return;
    s_pressed = false;
    SendInputEvent(UP);
    m_workInScreenTransition = false;
}

void TouchArea::OnDisable() {
    if (!s_pressed) return;
    // Cleared before sending, so a subscriber that reads the flag during UP already finds it
    // false.
    s_pressed = false;
    SendInputEvent(UP);
}

void TouchArea::OnDestroy() {
    if (s_pressed) SendInputEvent(UP);
}

}  // namespace ZBGameplay
