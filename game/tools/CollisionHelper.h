#pragma once

#include <limits>
#include <vector>

namespace Engine {
class GameObject;
}

// Whether a newly placed object overlaps others, by the physics layer's
// penetration test of their colliders where they stand.
class CollisionHelper {
public:
    // A target without a collider counts as overlapping (it cannot be
    // checked). Listed objects farther than `distance`, missing ones, the
    // target itself and those without a collider are passed over; a
    // non-convex mesh collider cannot be tested, is logged and passed over.
    static bool DoesIntersectWithOtherSpawnedObjects(
        Engine::GameObject& target, const std::vector<Engine::GameObject*>& objectsToCheck,
        float distance = std::numeric_limits<float>::max());
};
