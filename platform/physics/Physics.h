#pragma once

#include "platform/engine/Quaternion.h"
#include "platform/engine/Ray.h"
#include "platform/engine/Vector3.h"

#include <cstdint>
#include <limits>
#include <vector>

namespace Engine {

class Collider;
class GameObject;
class Rigidbody;
class Transform;

// Whether a cast or overlap query sees triggers: as Physics::queriesHitTriggers
// says, never, or always.
enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };

// What a cast hit. The pointers are good until the next frame's destroy pass.
struct RaycastHit {
    Vector3 point;
    // Away from the surface hit, towards the caster.
    Vector3 normal;
    // Along the cast from its origin (0: the cast began overlapping it).
    float distance = 0.0f;
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;  // the collider's attached body, if any
    Transform* transform = nullptr;  // of the body's object, else the collider's
};

// The world's queries and settings. Queries see the transforms as they are
// now (poses are synced first) and report the nearest hit among the
// colliders whose object's layer is in the mask. A cast that starts inside
// or touching a collider hits it at distance 0. `ignore` leaves out the
// colliders of that object and of those below it, and those whose body sits
// on it: a car casting from inside its own trigger. Main thread.
class Physics {
public:
    static constexpr std::uint32_t IGNORE_RAYCAST_LAYER = 1u << 2;
    static constexpr std::uint32_t DEFAULT_RAYCAST_LAYERS = ~IGNORE_RAYCAST_LAYER;
    static constexpr std::uint32_t ALL_LAYERS = ~0u;
    static constexpr float INFINITE_DISTANCE = std::numeric_limits<float>::infinity();

    // (0, -9.81, 0) at start and after an engine reset.
    static Vector3 gravity();
    static void SetGravity(const Vector3& gravity);
    // Whether UseGlobal queries see triggers (true at start).
    static bool queriesHitTriggers();
    static void SetQueriesHitTriggers(bool hit);

    // A zero direction, a negative distance or a NaN hits nothing.
    static bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                        float maxDistance = INFINITE_DISTANCE,
                        std::uint32_t layerMask = DEFAULT_RAYCAST_LAYERS,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal,
                        const GameObject* ignore = nullptr);
    static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = INFINITE_DISTANCE,
                        std::uint32_t layerMask = DEFAULT_RAYCAST_LAYERS,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal,
                        const GameObject* ignore = nullptr) {
        return Raycast(ray.origin, ray.direction, hit, maxDistance, layerMask, triggers, ignore);
    }
    // A ball of `radius` swept from `origin`; the hit's point is where it
    // touches the collider. A radius that is not positive hits nothing.
    static bool SphereCast(const Vector3& origin, float radius, const Vector3& direction,
                           RaycastHit& hit, float maxDistance = INFINITE_DISTANCE,
                           std::uint32_t layerMask = DEFAULT_RAYCAST_LAYERS,
                           QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal,
                           const GameObject* ignore = nullptr);
    // Every collider touching or inside the ball, each once, in the world's order.
    static std::vector<Collider*> OverlapSphere(
        const Vector3& center, float radius, std::uint32_t layerMask = ALL_LAYERS,
        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal,
        const GameObject* ignore = nullptr);

    // With collider A's object at (positionA, rotationA) and B's at
    // (positionB, rotationB) (their scales and shape centres as they are
    // now): true when the shapes overlap, with the unit direction to move A
    // by `distance` so that they only touch. False (direction zero,
    // distance 0) when they do not overlap or either has no shape.
    static bool ComputePenetration(const Collider& colliderA, const Vector3& positionA,
                                   const Quaternion& rotationA, const Collider& colliderB,
                                   const Vector3& positionB, const Quaternion& rotationB,
                                   Vector3& direction, float& distance);

    // Pushes the transforms' poses into the world now (queries and steps do
    // it themselves).
    static void SyncTransforms();
};

}  // namespace Engine
