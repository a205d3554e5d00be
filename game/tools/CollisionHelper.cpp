/*
 * Tests one placed object against a list: cheap rejections come first, then the physics
 * penetration query, and the first overlap found ends the search.
 */
#include "game/tools/CollisionHelper.h"

#include "platform/device/Log.h"
#include "platform/engine/Collider.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Physics.h"

#include <cmath>

bool CollisionHelper::DoesIntersectWithOtherSpawnedObjects(
    Engine::GameObject& target, const std::vector<Engine::GameObject*>& objectsToCheck,
    float distance) {
    const Engine::Collider* mine = target.GetComponent<Engine::Collider>();
    if (!mine) return true;
    // Checked after the collider, so a target without one reports an overlap even for an empty
    // list.
    if (objectsToCheck.empty()) return false;
    // The default distance lets every object through (its square would overflow).
    const double limit = static_cast<double>(distance) * static_cast<double>(distance);
    const Engine::Transform& t = target.transform();
    for (Engine::GameObject* other : objectsToCheck) {
        if (!other || other == &target) continue;
        const Engine::Transform& o = other->transform();
        // Compares squared distances between object positions, not surfaces: with distance 3 the
        // limit is 9, and an object exactly 3 away is already skipped.
        if (static_cast<double>((o.position() - t.position()).sqrMagnitude()) >= limit) continue;
        const Engine::Collider* collider = other->GetComponent<Engine::Collider>();
        if (!collider) continue;
        // Filters concave meshes before the penetration query, which cannot handle them.
        if (const auto* mesh = dynamic_cast<const Engine::MeshCollider*>(collider);
            mesh && !mesh->convex()) {
            Platform::Log::Warning(
                "game", "Overlapping will happen. {} needs a convex mesh collider", other->name());
            continue;
        }
        // Filled by the query but not used; only its yes or no counts.
        Engine::Vector3 direction;
        float depth = 0.0f;
        if (Engine::Physics::ComputePenetration(*mine, t.position(), t.rotation(), *collider,
                                                o.position(), o.rotation(), direction, depth))
            return true;
    }
    return false;
}
