#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Vector3.h"

namespace Engine {
class Camera;
class Rigidbody;
}  // namespace Engine

// A debug drag-to-steer control: while the primary pointer is held, the
// body of its object is pushed along the drag (from where the press began,
// in viewport terms, mapped onto the ground plane), or against it with
// INVERT, and optionally turned to face the push.
class InfinityControls final : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "InfinityControls";
    static void RegisterType();

    enum class Direction : int { NON_INVERT = 1, INVERT = -1 };

    void OnCreate() override;
    void OnUpdate() override;
    void OnFixedUpdate() override;

    Engine::Vector3 GetMoveDirecrtion() const { return m_directionVec; }
    float GetSpeed() const { return m_speed; }

    float m_speed = 10.0f;
    float m_rotationLerp = 0.5f;
    Direction m_direction = Direction::NON_INVERT;
    bool m_setLookAt = false;

private:
    Engine::Ref<Engine::Rigidbody> m_body;
    Engine::Vector3 m_initialMousePress;
    Engine::Vector3 m_directionVec;
    Engine::Ref<Engine::Camera> m_camera;
};
