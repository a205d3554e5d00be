#pragma once

#include "gameplay/controls/IJoyControllable.h"
#include "gameplay/controls/TouchArea.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Vector3.h"
#include "platform/ui/Canvas.h"

namespace ZBGameplay {

// A floating stick over the touch areas' presses: the offset from the press
// point (fractions of the screen width) once it has left the dead zone, held
// to the follow distance, with the press point dragged behind the finger
// beyond it; times the factor, z never sent. An optional visual sits at the
// press point on the canvas.
//
// Life cycle, as Engine::Component, and:
//   OnEnable      hears TouchArea.Input;
//   OnFirstFrame  takes the IJoyControllable on its own object as receiver
//                 (none when there is none), replacing one registered earlier;
//   every frame   (or fixed step, with m_useFixedUpdate) the drag step while a
//                 press is held and a receiver is set;
//   OnDisable     a press held with a receiver: ControlStop; stops hearing
//                 the event; released (the visual is left as it is);
//   OnDestroy     a press still held with a receiver: ControlStop.
class VirtualJoystick final : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "ZBGameplay.VirtualJoystick";
    static void RegisterType();

    void OnEnable() override;
    void OnFirstFrame() override;
    void OnUpdate() override;
    void OnFixedUpdate() override;
    void OnDisable() override;
    void OnDestroy() override;

    void RegisterControllable(IJoyControllable* controllable, bool useFixedUpdate = false);
    void DeregisterControllble();
    void RegisterUIVisuals(Engine::GameObject* uiVIsual);

    void SetFollowDistance(float followDistance) { m_followDistance = followDistance; }
    void SetDeadZone(float deadZone) { m_deadZone = deadZone; }
    void SetFactor(float factor) { m_factor = factor; }
    void SetCanvas(Engine::UI::Canvas* canvas);
    bool mouseDown() const { return m_mouseDown; }
    bool moving() const { return m_moving; }
    const Engine::Vector3& initialMousePress() const { return m_initialMousePress; }

private:
    void TouchArea_Input(TouchArea::PressType press);
    void DragStep();
    void ShowVisual(const Engine::Vector3& screenPosition);
    void HideVisual();

    float m_followDistance = 0.3f;
    float m_deadZone = 0.05f;
    float m_factor = 1.0f;
    Engine::Ref<Engine::UI::Canvas> m_canvas;
    Engine::Ref<IJoyControllable> m_controllable;
    Engine::Ref<Engine::GameObject> m_uiVisuals;
    bool m_mouseDown = false;
    Engine::Vector3 m_initialMousePress;
    bool m_moving = false;
    bool m_useFixedUpdate = false;
};

}  // namespace ZBGameplay
