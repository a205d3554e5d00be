/*
 * Lets the player turn the camera with a joystick once the taser is activated. The joystick is
 * registered from creation, but its offsets are dropped until the activation event switches the
 * camera's animator off and sets the flag.
 */
#include "game/police/TaserCameraController.h"

#include "game/flow/GameplayEvents.h"
#include "gameplay/controls/VirtualJoystick.h"
#include "platform/anim/Animator.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Transform.h"

void TaserCameraController::RegisterType() {
    Engine::ComponentRegistry::Register<TaserCameraController>(TYPE_NAME);
}

void TaserCameraController::OnCreate() {
    m_joystick = GetComponent<ZBGameplay::VirtualJoystick>();
    if (ZBGameplay::VirtualJoystick* joystick = m_joystick.Get())
        joystick->RegisterControllable(this, false);
    m_animator = GetComponent<Engine::Animator>();
    GameplayEvents::TaserActivatedEvent.Subscribe(
        this, &TaserCameraController::GameplayEvents_TaserActivatedEvent);
}

void TaserCameraController::OnDestroy() {
    if (ZBGameplay::VirtualJoystick* joystick = m_joystick.Get()) joystick->DeregisterControllble();
    GameplayEvents::TaserActivatedEvent.Unsubscribe(
        this, &TaserCameraController::GameplayEvents_TaserActivatedEvent);
}

void TaserCameraController::GameplayEvents_TaserActivatedEvent() {
    // The camera stops following its authored animation.
    if (Engine::Animator* animator = m_animator.Get()) animator->SetEnabled(false);
    m_taserEnabled = true;
}

void TaserCameraController::ControlChanged(Engine::Vector2 offset) {
    if (!m_taserEnabled) return;
    // Each axis is tested alone, so a camera at its pitch limit can still yaw. From a total of 28,
    // an offset of 1.5 is taken and gives 29.5, while 2 would reach 30 and is refused whole,
    // leaving 28.
    const float pitch = m_totalXRot + offset.y;
    if (pitch > -X_ROT_LIMIT && pitch < X_ROT_LIMIT) {
        m_totalXRot = pitch;
        transform().Rotate(Engine::Vector3::right(), -offset.y, Engine::Space::Self);
    }
    const float yaw = m_totalYRot + offset.x;
    if (yaw > -Y_ROT_LIMIT && yaw < Y_ROT_LIMIT) {
        m_totalYRot = yaw;
        // Yaw turns about the world's vertical so that a pitched camera does not roll.
        transform().Rotate(Engine::Vector3::up(), offset.x, Engine::Space::World);
    }
}
