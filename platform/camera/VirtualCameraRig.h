#pragma once

#include "platform/engine/Ref.h"
#include "platform/engine/RuntimeSystem.h"

namespace Engine {

class VirtualCamera;

// Puts the main camera where the live virtual camera is (VirtualCamera.h),
// once a frame after the components' late updates, so it films the place
// scripts moved their cameras to this frame; before the UI's late step, which
// reads the camera. Joins the frame when the first virtual camera is enabled.
// With no live virtual camera or no main camera it leaves the camera alone.
class VirtualCameraRig final : public RuntimeSystem {
public:
    static constexpr int PRIORITY = SystemPriority::UI - 10;

    static VirtualCameraRig& Instance();

    // The virtual camera the last placement used (null before one, or once
    // it is gone).
    VirtualCamera* lastPlaced() const { return m_lastPlaced.Get(); }
    // Places the main camera now, as the frame does (advancing no noise when dt is 0).
    void Place(float deltaTime);

    void OnLateUpdate() override;
    void OnReset() override;

private:
    VirtualCameraRig() = default;

    Ref<VirtualCamera> m_lastPlaced;
};

}  // namespace Engine
