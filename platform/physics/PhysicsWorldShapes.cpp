#include "platform/physics/PhysicsWorldImpl.h"

#include <algorithm>

// Bullet shapes from the colliders' descriptions.

namespace Engine::detail {

namespace {

// Below this a shape's extent is taken as this (Bullet cannot build empty shapes).
constexpr float MIN_EXTENT = 1e-4f;
// Hulls of more points than this are reduced to their corners.
constexpr int HULL_OPTIMISE_FROM = 64;

float Largest(float a, float b) {
    return std::max(std::max(a, b), MIN_EXTENT);
}

}  // namespace

std::unique_ptr<btCollisionShape> BuildShape(const ColliderShape& shape, const Vector3& scale) {
    switch (shape.kind) {
        case ColliderShape::Kind::Box: {
            const Vector3 half = Vector3::Scale(shape.size, scale) * 0.5f;
            const btVector3 extents(Largest(std::fabs(half.x), 0.0f),
                                    Largest(std::fabs(half.y), 0.0f),
                                    Largest(std::fabs(half.z), 0.0f));
            // Bullet keeps its margin inside a box, which rounds the corners
            // by a centimetre or two; faces stay exact.
            return std::make_unique<btBoxShape>(extents);
        }
        case ColliderShape::Kind::Sphere:
            return std::make_unique<btSphereShape>(
                Largest(std::fabs(shape.radius) * std::max({scale.x, scale.y, scale.z}), 0.0f));
        case ColliderShape::Kind::Capsule: {
            const int axis = shape.direction >= 0 && shape.direction <= 2 ? shape.direction : 1;
            const float across = axis == 0   ? std::max(scale.y, scale.z)
                                 : axis == 1 ? std::max(scale.x, scale.z)
                                             : std::max(scale.x, scale.y);
            const float radius = Largest(std::fabs(shape.radius) * across, 0.0f);
            const float height = std::fabs(shape.height) * scale[axis];
            const float cylinder = Largest(height - 2.0f * radius, 0.0f);
            if (axis == 0) return std::make_unique<btCapsuleShapeX>(radius, cylinder);
            if (axis == 2) return std::make_unique<btCapsuleShapeZ>(radius, cylinder);
            return std::make_unique<btCapsuleShape>(radius, cylinder);
        }
        case ColliderShape::Kind::ConvexMesh: {
            if (!shape.mesh || shape.mesh->vertices.empty()) return nullptr;
            auto hull = std::make_unique<btConvexHullShape>();
            for (const Vector3& v : shape.mesh->vertices)
                hull->addPoint(ToBt(Vector3::Scale(v, scale)), false);
            hull->recalcLocalAabb();
            if (hull->getNumPoints() > HULL_OPTIMISE_FROM) hull->optimizeConvexHull();
            return hull;
        }
    }
    return nullptr;
}

}  // namespace Engine::detail
