/*
 * Keeps the shared list of enabled virtual cameras and picks the live one from it. OnEnable stamps
 * each camera from a rising counter, and Live compares priorities first and stamps second, working
 * the answer out anew on each call.
 */
#include "platform/camera/VirtualCamera.h"

#include "platform/camera/VirtualCameraRig.h"
#include "platform/engine/Mathf.h"

#include <algorithm>
#include <cmath>

namespace Engine {

namespace {

// In the order they were enabled (an engine reset disables them all).
std::vector<VirtualCamera*>& EnabledList() {
    // Built on first use, so it does not depend on the order in which static objects are
    // initialised.
    static std::vector<VirtualCamera*> cameras;
    return cameras;
}

std::uint64_t s_enableCounter = 0;

// The rendering camera's own limits.
constexpr float MIN_FIELD_OF_VIEW = 1e-5f;
constexpr float MAX_FIELD_OF_VIEW = 179.0f;

}  // namespace

void VirtualCamera::OnEnable() {
    m_enabledOrder = ++s_enableCounter;
    EnabledList().push_back(this);
    // Called for its side effect: the first call creates the rig and adds it to the runtime.
    VirtualCameraRig::Instance();
}

void VirtualCamera::OnDisable() {
    std::erase(EnabledList(), this);
}

const std::vector<VirtualCamera*>& VirtualCamera::Enabled() {
    return EnabledList();
}

VirtualCamera* VirtualCamera::Live() {
    VirtualCamera* live = nullptr;
    for (VirtualCamera* c : EnabledList()) {
        // Priorities 5, 10, 10 with stamps 1, 2, 3 make the third camera live.
        if (!live || c->m_priority > live->m_priority ||
            (c->m_priority == live->m_priority && c->m_enabledOrder > live->m_enabledOrder))
            live = c;
    }
    return live;
}

void VirtualCamera::SetFieldOfView(float degrees) {
    // NaN is handled apart because it compares false with both limits.
    m_fieldOfView = std::isnan(degrees)
                        ? DEFAULT_FIELD_OF_VIEW
                        : Mathf::Clamp(degrees, MIN_FIELD_OF_VIEW, MAX_FIELD_OF_VIEW);
}

}  // namespace Engine
