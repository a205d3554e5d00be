#pragma once

#include "platform/engine/Vector3.h"

namespace Engine {

// A half-line from an origin along a direction (kept unit length; a zero
// direction stays zero).
struct Ray {
    Vector3 origin;
    Vector3 direction{0.0f, 0.0f, 1.0f};

    Ray() = default;
    Ray(const Vector3& origin_, const Vector3& direction_)
        : origin(origin_), direction(direction_.normalized()) {}

    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace Engine
