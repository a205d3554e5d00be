#pragma once

#include "core/Events/HubEvent.h"
#include "platform/engine/Component.h"
#include "platform/ui/EventSystem.h"

namespace ZBGameplay {

// A UI region that reports presses and releases of the screen as one static
// event shared by every area; the drag controls hear it and read the pointer
// themselves. It takes the UI's pointer notifications, so its object needs a
// raycast target (an image, or a graphic that draws nothing).
//
// Life cycle, as Engine::Component, and:
//   pointer down   s_pressed set, DOWN sent;
//   pointer up     s_pressed cleared, UP sent;
//   every frame    with m_workInScreenTransition, a press held and the
//                  primary pointer released anywhere this frame: s_pressed
//                  cleared, UP sent, m_workInScreenTransition cleared;
//   OnDisable      a press held: s_pressed cleared, UP sent;
//   OnDestroy      a press held: UP sent (the flag stays). It always follows
//                  OnDisable, so a pressed area gets exactly one UP.
// The flag is shared: two areas pressed at once hold one flag, and the first
// release clears it. Main thread, but subscribing is safe from any thread.
class TouchArea final : public Engine::Component,
                        public Engine::UI::IPointerDownHandler,
                        public Engine::UI::IPointerUpHandler {
public:
    static constexpr const char* TYPE_NAME = "ZBGameplay.TouchArea";
    static void RegisterType();

    enum PressType : int { DOWN = 0, UP = 1 };
    using InputEvent = ZBCore::Events::HubEvent<PressType>::Callback;

    // Subscribers are called in subscription order; none, nothing happens.
    static inline ZBCore::Events::HubEvent<PressType> Input;
    static void SendInputEvent(PressType press) { Input.Raise(press); }

    // A press is held (shared by all areas).
    static inline bool s_pressed = false;

    void OnPointerDown(const Engine::UI::PointerEventData& eventData) override;
    void OnPointerUp(const Engine::UI::PointerEventData& eventData) override;
    void OnUpdate() override;
    void OnDisable() override;
    void OnDestroy() override;

    bool workInScreenTransition() const { return m_workInScreenTransition; }
    void SetWorkInScreenTransition(bool on) { m_workInScreenTransition = on; }

    // No press held and no subscriber (tests).
    static void Reset() {
        s_pressed = false;
        Input.Clear();
    }

private:
    bool m_workInScreenTransition = false;
};

}  // namespace ZBGameplay
