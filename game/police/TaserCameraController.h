#pragma once

#include "gameplay/controls/IJoyControllable.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Vector2.h"

namespace Engine {
class Animator;
}
namespace ZBGameplay {
class VirtualJoystick;
}

// The police scene's first-person camera in taser mode: the player aims it
// with the virtual joystick on its object, up to ±30° of pitch and of yaw
// from where the story left it. Until taser mode it follows its own
// animation and ignores the stick.
//
// Life cycle, as Engine::Component, and:
//   OnCreate   takes the joystick and the animator on its object, registers
//              with the joystick (per-frame updates) and hears TaserActivatedEvent;
//   OnDestroy  deregisters and stops hearing it.
class TaserCameraController final : public Engine::Component, public ZBGameplay::IJoyControllable {
public:
    static constexpr const char* TYPE_NAME = "TaserCameraController";
    static void RegisterType();

    static constexpr float X_ROT_LIMIT = 30.0f;
    static constexpr float Y_ROT_LIMIT = 30.0f;

    void OnCreate() override;
    void OnDestroy() override;

    // Degrees: y pitches the camera about its own X axis (negated), x yaws it
    // about the world's vertical. A step that would reach a limit is dropped.
    void ControlChanged(Engine::Vector2 offset) override;
    void ControlStop() override {}
    void ControlStart() override {}

    void GameplayEvents_TaserActivatedEvent();

    bool taserEnabled() const { return m_taserEnabled; }
    float totalXRot() const { return m_totalXRot; }
    float totalYRot() const { return m_totalYRot; }

private:
    Engine::Ref<ZBGameplay::VirtualJoystick> m_joystick;
    Engine::Vector2 m_cameraRotation;
    bool m_taserEnabled = false;
    Engine::Ref<Engine::Animator> m_animator;
    float m_totalXRot = 0.0f;
    float m_totalYRot = 0.0f;
};
