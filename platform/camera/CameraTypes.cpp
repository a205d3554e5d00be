/*
 * Ties the fields of the three camera components to the key names that stored data uses for them,
 * and passes that mapping to the component registry. RegisterCameraTypes hands over RegisterNow,
 * which makes the registrations one type after another. The template specialisations come before
 * the registrations because C++ wants a specialisation declared ahead of the first use that would
 * instantiate the general template.
 */
#include "platform/camera/CameraTypes.h"

#include "platform/camera/Camera.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/camera/VirtualCameraNoise.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/FieldCodec.h"

// The names files give a camera's clear flags.
template <>
struct Engine::EnumNames<Engine::Camera::ClearFlags> {
    using E = Engine::Camera::ClearFlags;
    // Pairs text with enumerators, not with positions: Skybox is entry 0 here but has the value 1.
    static constexpr EnumName<E> NAMES[] = {{"Skybox", E::Skybox},
                                            {"SolidColor", E::SolidColor},
                                            {"Depth", E::Depth},
                                            {"Nothing", E::Nothing}};
};

// A noise wave inline: {"frequency": 2, "amplitude": 0.5}.
template <>
struct Engine::FieldCodec<Engine::NoiseWave> : Engine::DataFieldCodec<Engine::NoiseWave> {};

namespace Engine {

// The keys are plain strings, independent of the C++ names: renaming a member leaves stored data
// readable, while changing a key does not.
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

// m_enabledOrder is left out because OnEnable assigns it afresh.
void VirtualCamera::RegisterType() {
    ComponentRegistry::Register<VirtualCamera>("VirtualCamera")
        .Field("m_priority", &VirtualCamera::m_priority)
        .Field("m_fieldOfView", &VirtualCamera::m_fieldOfView);
}

void VirtualCameraNoise::RegisterType() {
    ComponentRegistry::RegisterData<NoiseWave>("NoiseWave")
        .Field("frequency", &NoiseWave::frequency)
        .Field("amplitude", &NoiseWave::amplitude);
    // m_time is not registered, so a new component's noise starts from its initial time of 0.
    ComponentRegistry::Register<VirtualCameraNoise>("VirtualCameraNoise")
        .Field("m_amplitudeGain", &VirtualCameraNoise::m_amplitudeGain)
        .Field("m_frequencyGain", &VirtualCameraNoise::m_frequencyGain)
        .Field("m_seed", &VirtualCameraNoise::m_seed)
        .Field("m_positionX", &VirtualCameraNoise::m_positionX)
        .Field("m_positionY", &VirtualCameraNoise::m_positionY)
        .Field("m_positionZ", &VirtualCameraNoise::m_positionZ)
        .Field("m_rotationX", &VirtualCameraNoise::m_rotationX)
        .Field("m_rotationY", &VirtualCameraNoise::m_rotationY)
        .Field("m_rotationZ", &VirtualCameraNoise::m_rotationZ);
}

namespace {

void RegisterNow() {
    Camera::RegisterType();
    VirtualCamera::RegisterType();
    VirtualCameraNoise::RegisterType();
}

}  // namespace

// Passes the function's address without calling it, so the registry decides when the registrations
// run.
void RegisterCameraTypes() {
    ComponentRegistry::AddStaticRegistration(&RegisterNow);
}

}  // namespace Engine
