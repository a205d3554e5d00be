/*
 * Measures the world-space, axis-aligned box around a shape description placed by a transform.
 * Boxes and convex meshes send their points through the whole transform, while balls and capsules
 * scale a radius, so they stay round under uneven scale. The result depends on nothing but the
 * description, the transform and the mesh's current vertices.
 */
#include "platform/physics/ColliderShape.h"

#include "platform/engine/Transform.h"

#include <algorithm>
#include <cmath>

namespace Engine {

namespace {

// Grows from a box of no size at the first point, so `count` must be at least 1.
Bounds AroundPoints(const Transform& t, const Vector3* points, std::size_t count) {
    Bounds b(t.TransformPoint(points[0]), Vector3::zero());
    for (std::size_t i = 1; i < count; ++i)
        b.Encapsulate(t.TransformPoint(points[i]));
    return b;
}

}  // namespace

Bounds ColliderShape::WorldBounds(const Transform& t) const {
    const Vector3 s = t.lossyScale();
    const Vector3 scale{std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
    switch (kind) {
        case Kind::Box: {
            const Vector3 h = size * 0.5f;
            const Vector3 corners[8] = {
                center + Vector3(-h.x, -h.y, -h.z), center + Vector3(h.x, -h.y, -h.z),
                center + Vector3(-h.x, h.y, -h.z),  center + Vector3(h.x, h.y, -h.z),
                center + Vector3(-h.x, -h.y, h.z),  center + Vector3(h.x, -h.y, h.z),
                center + Vector3(-h.x, h.y, h.z),   center + Vector3(h.x, h.y, h.z)};
            return AroundPoints(t, corners, 8);
        }
        case Kind::Sphere: {
            // The largest scale wins: radius 0.5 under scale (1, 3, 2) gives r = 1.5, a box 3 wide
            // on each axis.
            const float r = std::fabs(radius) * std::max({scale.x, scale.y, scale.z});
            return Bounds(t.TransformPoint(center), Vector3(r, r, r) * 2.0f);
        }
        case Kind::Capsule: {
            const int axis = direction >= 0 && direction <= 2 ? direction : 1;
            const float across = axis == 0   ? std::max(scale.y, scale.z)
                                 : axis == 1 ? std::max(scale.x, scale.z)
                                             : std::max(scale.x, scale.y);
            const float r = std::fabs(radius) * across;
            // From the middle to a cap's centre: height 2 and radius 0.5 at scale 1 give 1 - 0.5 =
            // 0.5. The clamp makes a too short capsule a ball.
            const float half = std::max(std::fabs(height) * scale[axis] * 0.5f - r, 0.0f);
            Vector3 along;
            along[axis] = 1.0f;
            const Vector3 mid = t.TransformPoint(center);
            // Rotation only, as `half` already holds the scale.
            const Vector3 end = t.rotation() * along * half;
            Bounds b(mid + end, Vector3(r, r, r) * 2.0f);
            b.Encapsulate(Bounds(mid - end, Vector3(r, r, r) * 2.0f));
            return b;
        }
        case Kind::ConvexMesh:
            // Keeps AroundPoints from reading a first vertex that is not there.
            if (!mesh || mesh->vertices.empty()) return Bounds(t.position(), Vector3::zero());
            return AroundPoints(t, mesh->vertices.data(), mesh->vertices.size());
    }
    return Bounds(t.position(), Vector3::zero());
}

}  // namespace Engine
