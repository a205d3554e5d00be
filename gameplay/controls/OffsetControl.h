#pragma once

#include "gameplay/controls/IOffsetControllable.h"
#include "gameplay/controls/TouchArea.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Vector3.h"

namespace ZBGameplay {

// Turns the touch areas' presses and the pointer into a plain drag offset
// for one receiver: (pointer - press point) / screen width, sent every frame
// once it has left the dead zone, and until the release even when it comes
// back inside it. The z of the pointer never reaches the receiver.
//
// Life cycle, as Engine::Component, and:
//   OnCreate    hears TouchArea.Input;
//   every frame the drag step while a press is held and a receiver is set;
//   OnDestroy   stops hearing it.
// Without a receiver presses are ignored; a press held while the receiver
// is deregistered stays held until an UP arrives with one registered.
class OffsetControl final : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "ZBGameplay.OffsetControl";
    static void RegisterType();

    void OnCreate() override;
    void OnUpdate() override;
    void OnDestroy() override;

    void RegisterControllable(IOffsetControllable* controllable);
    void DeregisterControllble();
    // While pressed, the drag starts again from where the pointer is.
    void ResetOffset();

    void SetDeadZone(float deadZone) { m_deadZone = deadZone; }
    void SetFactor(float factor) { m_factor = factor; }
    bool mouseDown() const { return m_mouseDown; }
    bool moving() const { return m_moving; }
    const Engine::Vector3& initialMousePress() const { return m_initialMousePress; }

private:
    void TouchArea_Input(TouchArea::PressType press);

    float m_deadZone = 0.05f;
    float m_factor = 1.0f;
    Engine::Ref<IOffsetControllable> m_controllable;
    bool m_mouseDown = false;
    Engine::Vector3 m_initialMousePress;
    bool m_moving = false;
};

}  // namespace ZBGameplay
