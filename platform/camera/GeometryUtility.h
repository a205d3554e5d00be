#pragma once

#include "platform/engine/Bounds.h"
#include "platform/engine/Plane.h"

#include <array>

namespace Engine {

class Camera;

// Frustum tests: what a camera can see, as six planes facing inwards.
class GeometryUtility {
public:
    // Left, right, bottom, top, near, far, in world space.
    using FrustumPlanes = std::array<Plane, 6>;

    static FrustumPlanes CalculateFrustumPlanes(const Camera& camera);
    // True when the box is inside the planes or crosses them (a box that
    // lies outside one of them is not seen).
    static bool TestPlanesAABB(const FrustumPlanes& planes, const Bounds& bounds);
};

}  // namespace Engine
