/*
 * Drag steering split over two callbacks: OnUpdate turns the held pointer into a unit direction on
 * the ground plane, and OnFixedUpdate pushes the body along it and may turn the object.
 * m_directionVec is the only link between them, and zero means no push.
 */
#include "game/tools/InfinityControls.h"

#include "platform/camera/Camera.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/EnumNames.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/input/Input.h"
#include "platform/physics/Rigidbody.h"

// Must stand before RegisterType, whose m_direction field may need these names.
template <>
struct Engine::EnumNames<InfinityControls::Direction> {
    using E = InfinityControls::Direction;
    static constexpr EnumName<E> NAMES[] = {{"NON_INVERT", E::NON_INVERT}, {"INVERT", E::INVERT}};
};

using Engine::Vector3;

void InfinityControls::RegisterType() {
    Engine::ComponentRegistry::Register<InfinityControls>(TYPE_NAME)
        .Field("m_speed", &InfinityControls::m_speed)
        .Field("m_rotationLerp", &InfinityControls::m_rotationLerp)
        .Field("m_direction", &InfinityControls::m_direction)
        .Field("m_setLookAt", &InfinityControls::m_setLookAt);
}

void InfinityControls::OnCreate() {
    m_body = GetComponent<Engine::Rigidbody>();
    m_camera = Engine::Camera::main();
}

void InfinityControls::OnUpdate() {
    Engine::Camera* camera = m_camera.Get();
    if (!camera) camera = Engine::Camera::main();
    if (!camera) {
        // Clears the last direction, so the body is not pushed on without a camera.
        m_directionVec = Vector3::zero();
        return;
    }
    const Vector3 viewport = camera->ScreenToViewportPoint(Engine::Input::mousePosition());
    // Recorded before the held branch, so a new press never measures from the previous one's
    // start.
    if (Engine::Input::GetMouseButtonDown(0)) m_initialMousePress = viewport;
    if (Engine::Input::GetMouseButton(0)) {
        Vector3 d(viewport.x - m_initialMousePress.x, viewport.y - m_initialMousePress.y, 0.0f);
        // Only the drag's direction counts, not its length: (0.3, 0.4) becomes (0.6, 0.8), then
        // (0.6, 0, 0.8) in the world.
        d = d.normalized();
        m_directionVec = Vector3(d.x, 0.0f, d.y);
    } else {
        m_directionVec = Vector3::zero();
    }
}

void InfinityControls::OnFixedUpdate() {
    if (m_directionVec == Vector3::zero()) return;
    // The enum's values are the factors themselves, 1 and -1, so they must not be renumbered.
    const float sign = static_cast<float>(static_cast<int>(m_direction));
    if (Engine::Rigidbody* body = m_body.Get())
        body->AddForce(m_directionVec * (m_speed * sign * Engine::Time::fixedDeltaTime()));
    if (!m_setLookAt) return;
    Vector3 facing = m_directionVec * sign;
    facing.y = 0.0f;
    if (facing.sqrMagnitude() <= 0.0f) return;
    // Applied each fixed step: at the default 0.5, a 90 degree gap shrinks to 45, then 22.5.
    transform().SetRotation(Engine::Quaternion::Slerp(
        transform().rotation(), Engine::Quaternion::LookRotation(facing), m_rotationLerp));
}
