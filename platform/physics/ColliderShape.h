#pragma once

#include "platform/engine/Bounds.h"
#include "platform/engine/Vector3.h"
#include "platform/render/Mesh.h"

#include <cstdint>

namespace Engine {

class Transform;

// What a collider's shape is, in its object's own space and before the
// object's scale: what physics builds its Bullet shape from, and what the
// world bounds are measured on. Two equal descriptions give the same shape,
// so physics rebuilds one only when the description (or the scale) changed.
struct ColliderShape {
    enum class Kind { Box, Sphere, Capsule, ConvexMesh };

    Kind kind = Kind::Box;
    Vector3 center;
    Vector3 size{1.0f, 1.0f, 1.0f};  // box
    float radius = 0.5f;             // sphere, capsule
    float height = 2.0f;             // capsule, end to end
    int direction = 1;               // capsule axis: 0 x, 1 y, 2 z
    MeshPtr mesh;                    // convex mesh: its hull
    std::uint64_t meshVersion = 0;

    friend bool operator==(const ColliderShape&, const ColliderShape&) = default;

    // The world-space box around the shape placed by `transform`.
    Bounds WorldBounds(const Transform& transform) const;
};

}  // namespace Engine
