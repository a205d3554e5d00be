#pragma once

#include "platform/engine/Vector3.h"

namespace Engine {

// A plane as a unit normal and the signed distance of the origin from it:
// the points p with Dot(normal, p) + distance == 0. The normal's side is
// the positive one (a frustum's planes face inwards).
struct Plane {
    Vector3 normal{0.0f, 1.0f, 0.0f};
    float distance = 0.0f;

    Plane() = default;
    Plane(const Vector3& normal_, float distance_)
        : normal(normal_.normalized()), distance(distance_) {}
    // Through a point, facing along the normal.
    Plane(const Vector3& inNormal, const Vector3& inPoint)
        : normal(inNormal.normalized()), distance(-Vector3::Dot(normal, inPoint)) {}

    float GetDistanceToPoint(const Vector3& p) const { return Vector3::Dot(normal, p) + distance; }
    bool GetSide(const Vector3& p) const { return GetDistanceToPoint(p) > 0.0f; }

    // Where the ray meets the plane, as a distance along it; false when it runs
    // parallel or the plane is behind its origin.
    bool Raycast(const Vector3& origin, const Vector3& direction, float& enter) const {
        const float along = Vector3::Dot(direction, normal);
        enter = 0.0f;
        if (std::fabs(along) < 1e-12f) return false;
        enter = -GetDistanceToPoint(origin) / along;
        return enter > 0.0f;
    }
};

}  // namespace Engine
