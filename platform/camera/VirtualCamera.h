#pragma once

#include "platform/engine/Component.h"

#include <cstdint>
#include <vector>

namespace Engine {

// A place the rendering camera can be filmed from: its object's position and
// rotation and its own field of view. Of the enabled ones on active objects,
// the one of highest priority is live, and after every frame's late updates
// the rig (VirtualCameraRig) puts the main camera (Camera::main()) where it
// is, shaken by its VirtualCameraNoise if it has one; of equal priorities the
// one enabled last wins. A change of live camera is a cut. Scripts move a
// virtual camera's object; nothing here follows a target.
class VirtualCamera final : public Component {
public:
    static constexpr float DEFAULT_FIELD_OF_VIEW = 60.0f;

    static void RegisterType();

    void OnEnable() override;
    void OnDisable() override;

    // The live one now, or null when none is enabled.
    static VirtualCamera* Live();
    // Enabled ones on active objects, in the order they were enabled.
    static const std::vector<VirtualCamera*>& Enabled();

    bool isLive() const { return Live() == this; }

    std::int32_t priority() const { return m_priority; }
    void SetPriority(std::int32_t priority) { m_priority = priority; }
    // Vertical, in degrees; kept within the rendering camera's range.
    float fieldOfView() const { return m_fieldOfView; }
    void SetFieldOfView(float degrees);

private:
    std::int32_t m_priority = 0;
    float m_fieldOfView = DEFAULT_FIELD_OF_VIEW;
    std::uint64_t m_enabledOrder = 0;
};

}  // namespace Engine
