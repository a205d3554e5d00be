#include "platform/camera/CameraTypes.h"

#include "platform/camera/Camera.h"
#include "platform/engine/ComponentRegistry.h"

// The names files give a camera's clear flags.
template <>
struct Engine::EnumNames<Engine::Camera::ClearFlags> {
    using E = Engine::Camera::ClearFlags;
    static constexpr EnumName<E> NAMES[] = {{"Skybox", E::Skybox},
                                            {"SolidColor", E::SolidColor},
                                            {"Depth", E::Depth},
                                            {"Nothing", E::Nothing}};
};

namespace Engine {

void Camera::RegisterType() {
    ComponentRegistry::Register<Camera>("Camera")
        .Field("m_fieldOfView", &Camera::m_fieldOfView)
        .Field("m_nearClipPlane", &Camera::m_nearClipPlane)
        .Field("m_farClipPlane", &Camera::m_farClipPlane)
        .Field("m_orthographic", &Camera::m_orthographic)
        .Field("m_orthographicSize", &Camera::m_orthographicSize)
        .Field("m_rect", &Camera::m_rect)
        .Field("m_depth", &Camera::m_depth)
        .Field("m_clearFlags", &Camera::m_clearFlags)
        .Field("m_backgroundColor", &Camera::m_backgroundColor)
        .Field("m_cullingMask", &Camera::m_cullingMask);
}

namespace {

void RegisterNow() {
    Camera::RegisterType();
}

}  // namespace

void RegisterCameraTypes() {
    ComponentRegistry::AddStaticRegistration(&RegisterNow);
}

}  // namespace Engine
