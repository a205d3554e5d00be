/*
 * Copies the live virtual camera's pose and field of view to the main camera, adding noise on the
 * way. OnLateUpdate passes the frame's delta to Place, which returns before advancing noise or
 * changing m_lastPlaced if either camera is missing.
 */
#include "platform/camera/VirtualCameraRig.h"

#include "platform/camera/Camera.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/camera/VirtualCameraNoise.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"

namespace Engine {

VirtualCameraRig& VirtualCameraRig::Instance() {
    // The initialiser runs once, so the rig joins the runtime once however often Instance is
    // called.
    static VirtualCameraRig* rig = [] {
        static VirtualCameraRig r;
        Runtime::AddSystem(r, PRIORITY);
        return &r;
    }();
    return *rig;
}

void VirtualCameraRig::OnLateUpdate() {
    Place(Time::deltaTime());
}

void VirtualCameraRig::Place(float deltaTime) {
    VirtualCamera* live = VirtualCamera::Live();
    if (!live) return;
    Camera* output = Camera::main();
    if (!output) return;
    m_lastPlaced = Ref<VirtualCamera>(live);

    const Transform& from = live->transform();
    Vector3 position = from.position();
    Quaternion rotation = from.rotation();
    VirtualCameraNoise* noise = live->GetComponent<VirtualCameraNoise>();
    if (noise && noise->isActiveAndEnabled()) {
        // Advanced before sampling, so both offsets belong to this frame's time.
        if (deltaTime > 0.0f) noise->Advance(deltaTime);
        // Uses the unshaken rotation to turn the offset into world axes, so it must come before
        // the next line.
        position += rotation * noise->PositionOffset();
        // Multiplying on the right applies the shake about the camera's own axes.
        rotation = rotation * Quaternion::Euler(noise->RotationOffset());
    }
    output->transform().SetPositionAndRotation(position, rotation);
    output->SetFieldOfView(live->fieldOfView());
}

void VirtualCameraRig::OnReset() {
    m_lastPlaced.Reset();
}

}  // namespace Engine
