/*
 * Every cast and overlap first syncs the world with the components, then asks Bullet through a
 * callback object, and a filter on layers, triggers and an ignored object decides what counts.
 * Bullet consults the callback twice: once per object, where a whole body may pass on the strength
 * of one part, and again per hit, where the exact collider is looked up and judged. Casts test the
 * start position for touches before sweeping, and a ray runs through the same path as a ball. The
 * penetration test stands apart: it builds temporary shapes at the poses it is given and neither
 * syncs nor filters.
 */
#include "platform/physics/PhysicsWorldImpl.h"

#include <algorithm>
#include <cmath>
#include <utility>

// Casts, overlaps and penetration depths against the synced world.

namespace Engine {

using namespace detail;

namespace {

// The radius of the ball that tells whether a ray starts inside something.
constexpr float RAY_START_PROBE = 1e-4f;
// Rays are finite in Bullet.
constexpr float LONGEST_CAST = 1e6f;

// Which colliders a query sees.
struct QueryFilter {
    std::uint32_t layerMask = Physics::ALL_LAYERS;
    bool hitTriggers = true;
    const GameObject* ignore = nullptr;

    // Takes null, so the result of ColliderOf can be passed straight in. The handle is tested
    // before the collider pointer is followed, since an entry can outlive its component.
    bool Accepts(const ColliderEntry* e) const {
        if (!e || !e->ref) return false;
        if (e->trigger && !hitTriggers) return false;
        const GameObject& g = e->collider->gameObject();
        const int layer = g.layer();
        // The range is checked before the shift, because shifting a 32-bit value by 32 or more, or
        // by a negative count, is undefined. Layer 3 needs bit 8 of the mask.
        if (layer < 0 || layer >= 32 || !(layerMask & (1u << layer))) return false;
        // Two ways to belong to the ignored object: the collider sits under it in the hierarchy,
        // or the body it is attached to is on it.
        if (ignore) {
            if (e->collider->transform().IsChildOf(ignore->transform())) return false;
            if (e->body && &e->body->rigidbody->gameObject() == ignore) return false;
        }
        return true;
    }
    // For a body, whether any part might pass (parts are checked per hit).
    bool MayAccept(const btCollisionObject* object) const {
        const auto* owner = static_cast<const ObjectOwner*>(object->getUserPointer());
        if (!owner) return false;
        if (owner->collider) return Accepts(owner->collider);
        if (!owner->body) return false;
        return std::any_of(owner->body->children.begin(), owner->body->children.end(),
                           [this](const ColliderEntry* c) { return Accepts(c); });
    }
};

// With a body attached, the hit's transform is the body's, not the collider's own; only a
// body-less collider reports its own transform and a null rigidbody.
void FillHit(RaycastHit& hit, ColliderEntry* e, const Vector3& point, const Vector3& normal,
             float distance) {
    hit.point = point;
    hit.normal = normal;
    hit.distance = distance;
    hit.collider = e->collider;
    hit.rigidbody = e->body ? e->body->rigidbody : nullptr;
    hit.transform = hit.rigidbody ? &hit.rigidbody->transform() : &e->collider->transform();
}

// Collects what touches a probe object (a contact test): the deepest point
// of each collider, in the order met.
struct TouchCollector final : btCollisionWorld::ContactResultCallback {
    struct Touch {
        ColliderEntry* entry;
        Vector3 pointOnOther;
        Vector3 normalTowardsProbe;
        float distance;
    };

    // Keeps a pointer and a reference, so the probe and the filter must outlive the collector.
    TouchCollector(const btCollisionObject* probe, const QueryFilter& filter)
        : m_probe(probe), m_filter(filter) {}

    // Replaces Bullet's group and mask test altogether, so the query's own filter alone decides
    // which objects go on to the narrow phase.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        return object != m_probe && m_filter.MayAccept(object);
    }

    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int,
                             int index0, const btCollisionObjectWrapper* w1, int,
                             int index1) override {
        // Positive distances are gaps, negative ones depths. A gap of 0.0005 still counts as
        // touching, one of 0.003 does not.
        if (cp.getDistance() > TOUCH_SLOP) return 0;
        // Bullet may hand over the pair in either order, so the side the probe is on decides which
        // collider, which point and which sign of the normal to take.
        const bool probeFirst = w0->getCollisionObject() == m_probe;
        ColliderEntry* e = probeFirst ? ColliderOf(w1->getCollisionObject(), index1)
                                      : ColliderOf(w0->getCollisionObject(), index0);
        if (!m_filter.Accepts(e)) return 0;
        // The normal on B points towards A.
        const Vector3 normal = FromBt(probeFirst ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB);
        const Vector3 point =
            FromBt(probeFirst ? cp.getPositionWorldOnB() : cp.getPositionWorldOnA());
        // One collider can give several points, and only its deepest is kept, in the place where
        // it was first met. Depths arriving as -0.01, -0.03, -0.02 leave -0.03.
        for (Touch& t : touches) {
            if (t.entry != e) continue;
            if (cp.getDistance() < t.distance) t = {e, point, normal, cp.getDistance()};
            return 0;
        }
        touches.push_back({e, point, normal, cp.getDistance()});
        return 0;
    }

    std::vector<Touch> touches;

private:
    const btCollisionObject* m_probe;
    const QueryFilter& m_filter;
};

// The nearest hit the filter accepts. Bullet's ray and sweep callbacks share
// this much and differ only in what their results carry.
template <class Callback>
struct NearestCollector : Callback {
    explicit NearestCollector(const QueryFilter& filter) : m_filter(filter) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return m_filter.MayAccept(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }

    // Null until a hit is taken; the normal means nothing before then.
    ColliderEntry* entry = nullptr;
    btVector3 normal;

protected:
    // Keeps the hit when it is accepted and nearer than the one kept.
    bool Take(const btCollisionObject* object, const btCollisionWorld::LocalShapeInfo* part,
              btScalar fraction, const btVector3& hitNormal, bool normalInWorld) {
        // For a compound, Bullet passes the child's number in the triangle index. Without part
        // information, -1 makes ColliderOf answer only for an object with its own collider or for
        // a body with a single child.
        const int index = part ? part->m_triangleIndex : -1;
        ColliderEntry* e = ColliderOf(object, index);
        // A refused hit leaves the fraction alone, so an ignored collider does not hide what lies
        // behind it. Of two hits at an equal fraction, the first met stays.
        if (!m_filter.Accepts(e) || fraction >= this->m_closestHitFraction) return false;
        this->m_closestHitFraction = fraction;
        entry = e;
        // The normal may come in the object's own frame; only the rotation is applied, since a
        // direction has no position.
        normal = normalInWorld ? hitNormal : object->getWorldTransform().getBasis() * hitNormal;
        return true;
    }

private:
    const QueryFilter& m_filter;
};

struct RayCollector final : NearestCollector<btCollisionWorld::RayResultCallback> {
    using NearestCollector::NearestCollector;

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
        // On refusal the old fraction goes back to Bullet, which keeps searching up to that
        // distance.
        if (!Take(r.m_collisionObject, r.m_localShapeInfo, r.m_hitFraction, r.m_hitNormalLocal,
                  normalInWorld))
            return m_closestHitFraction;
        m_collisionObject = r.m_collisionObject;
        return r.m_hitFraction;
    }
};

struct SweepCollector final : NearestCollector<btCollisionWorld::ConvexResultCallback> {
    using NearestCollector::NearestCollector;

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
        if (!Take(r.m_hitCollisionObject, r.m_localShapeInfo, r.m_hitFraction, r.m_hitNormalLocal,
                  normalInWorld))
            return m_closestHitFraction;
        point = r.m_hitPointLocal;  // Bullet gives it in world space
        return r.m_hitFraction;
    }

    btVector3 point;
};

// The deepest point between two shapes, seen from A.
struct PairDepth final : btCollisionWorld::ContactResultCallback {
    explicit PairDepth(const btCollisionObject* a) : m_a(a) {}

    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        // Starting from zero, this passes over points that are apart or just touching; only real
        // overlap is recorded. After -0.02, a point at -0.05 replaces it.
        if (cp.getDistance() >= deepest) return 0;
        deepest = cp.getDistance();
        // The normal on B points towards A: the way to push A out.
        normalTowardsA =
            w0->getCollisionObject() == m_a ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
        return 0;
    }

    btScalar deepest = 0;
    btVector3 normalTowardsA{0, 0, 0};

private:
    const btCollisionObject* m_a;
};

// Comparisons with NaN are false, so a NaN distance or direction is refused. An infinite
// maxDistance passes, and the cast cuts it to LONGEST_CAST.
bool UsableCast(const Vector3& origin, const Vector3& direction, float maxDistance) {
    return std::isfinite(origin.x) && std::isfinite(origin.y) && std::isfinite(origin.z) &&
           direction.sqrMagnitude() > 1e-12f && std::isfinite(direction.sqrMagnitude()) &&
           maxDistance >= 0.0f;
}

QueryFilter FilterOf(std::uint32_t layerMask, QueryTriggerInteraction triggers,
                     bool queriesHitTriggers, const GameObject* ignore) {
    // The query's own choice wins; the world's setting counts only under UseGlobal.
    const bool hitTriggers = triggers == QueryTriggerInteraction::Collide ||
                             (triggers == QueryTriggerInteraction::UseGlobal && queriesHitTriggers);
    return {layerMask, hitTriggers, ignore};
}

// What the ball at `center` touches, in the order met.
std::vector<TouchCollector::Touch> BallTouches(btCollisionWorld& world, btSphereShape& ball,
                                               const Vector3& center, const QueryFilter& filter) {
    // The probe is never added to the world, so no other query or step can meet it. It only
    // borrows the ball, which the caller keeps alive.
    btCollisionObject probe;
    probe.setCollisionShape(&ball);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
    TouchCollector touching(&probe, filter);
    world.contactTest(&probe, touching);
    // A member is not moved out implicitly on return; without the move the list would be copied.
    return std::move(touching.touches);
}

}  // namespace

// The radius passed on is exactly RAY_START_PROBE, which makes SphereCast use Bullet's ray test
// after the start check. A ray starting inside a collider therefore hits it at distance 0.
bool PhysicsWorld::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                           float maxDistance, std::uint32_t layerMask,
                           QueryTriggerInteraction triggers, const GameObject* ignore) {
    if (!UsableCast(origin, direction, maxDistance)) return false;
    // A ray is a sweep of a ball too small to matter.
    return SphereCast(origin, RAY_START_PROBE, direction, hit, maxDistance, layerMask, triggers,
                      ignore);
}

// The distance reported is how far the ball's centre travels, not how far away the contact point
// is: a ball of radius 0.5 sent straight at a wall 10 away reports about 9.5. When nothing is hit,
// `hit` is left as it was.
bool PhysicsWorld::SphereCast(const Vector3& origin, float radius, const Vector3& direction,
                              RaycastHit& hit, float maxDistance, std::uint32_t layerMask,
                              QueryTriggerInteraction triggers, const GameObject* ignore) {
    if (!UsableCast(origin, direction, maxDistance) || !(radius > 0.0f) || !std::isfinite(radius))
        return false;
    Impl& w = *m_impl;
    // Must come before any Bullet call, or objects moved since the last sync would be found at
    // their old poses.
    w.Sync();
    const QueryFilter filter = FilterOf(layerMask, triggers, m_queriesHitTriggers, ignore);
    const Vector3 dir = direction.normalized();
    const float length = std::min(maxDistance, LONGEST_CAST);

    // A sweep that starts inside a shape does not see it: ask what the ball touches first.
    btSphereShape ball(radius);
    const std::vector<TouchCollector::Touch> touches = BallTouches(w.world, ball, origin, filter);
    if (!touches.empty()) {
        // The deepest, and of those the first to join, so the answer does not depend on Bullet's
        // order.
        const auto& t =
            *std::min_element(touches.begin(), touches.end(), [](const auto& x, const auto& y) {
                return x.distance != y.distance ? x.distance < y.distance
                                                : x.entry->id < y.entry->id;
            });
        FillHit(hit, t.entry, t.pointOnOther, t.normalTowardsProbe, 0.0f);
        return true;
    }
    // Checked after the touch test, so a cast of zero length still reports what it starts against.
    if (length <= 0.0f) return false;

    const Vector3 end = origin + dir * length;
    if (radius <= RAY_START_PROBE) {
        RayCollector ray(filter);
        w.world.rayTest(ToBt(origin), ToBt(end), ray);
        if (!ray.entry) return false;
        // The fraction is of the whole segment, and `dir` has unit length: 0.25 of a length of 40
        // is a hit 10 from the origin.
        const float distance = ray.m_closestHitFraction * length;
        FillHit(hit, ray.entry, origin + dir * distance, FromBt(ray.normal.normalized()), distance);
        return true;
    }
    SweepCollector sweep(filter);
    const btTransform from(btQuaternion::getIdentity(), ToBt(origin));
    const btTransform to(btQuaternion::getIdentity(), ToBt(end));
    w.world.convexSweepTest(&ball, from, to, sweep);
    if (!sweep.entry) return false;
    FillHit(hit, sweep.entry, FromBt(sweep.point), FromBt(sweep.normal.normalized()),
            sweep.m_closestHitFraction * length);
    return true;
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(const Vector3& center, float radius,
                                                   std::uint32_t layerMask,
                                                   QueryTriggerInteraction triggers,
                                                   const GameObject* ignore) {
    std::vector<Collider*> out;
    if (!(radius > 0.0f) || !std::isfinite(radius)) return out;
    Impl& w = *m_impl;
    w.Sync();
    const QueryFilter filter = FilterOf(layerMask, triggers, m_queriesHitTriggers, ignore);
    btSphereShape ball(radius);
    std::vector<TouchCollector::Touch> touches = BallTouches(w.world, ball, center, filter);
    // Sorted by id so that the result does not depend on the order Bullet meets things. The
    // collector has already merged each collider's points, so none appears twice.
    std::sort(touches.begin(), touches.end(),
              [](const auto& x, const auto& y) { return x.entry->id < y.entry->id; });
    for (const auto& t : touches)
        out.push_back(t.entry->collider);
    return out;
}

// Moving A by `direction` times `distance` pushes it out of B at the deepest point. Positions and
// rotations are the caller's, while the scales are read from the colliders' current transforms.
// Both outputs are zero whenever it returns false.
bool PhysicsWorld::ComputePenetration(const PhysicsCollider& a, const Vector3& positionA,
                                      const Quaternion& rotationA, const PhysicsCollider& b,
                                      const Vector3& positionB, const Quaternion& rotationB,
                                      Vector3& direction, float& distance) {
    direction = Vector3::zero();
    distance = 0.0f;
    const ColliderShape shapeA = a.shape(), shapeB = b.shape();
    const Vector3 scaleA = AbsScale(a.transform()), scaleB = AbsScale(b.transform());
    const auto builtA = BuildShape(shapeA, scaleA);
    const auto builtB = BuildShape(shapeB, scaleB);
    if (!builtA || !builtB) return false;
    // Declared after the built shapes, to which they hold plain pointers, so they are destroyed
    // first.
    btCollisionObject objectA, objectB;
    objectA.setCollisionShape(builtA.get());
    objectB.setCollisionShape(builtB.get());
    objectA.setWorldTransform(ShapePose(shapeA.center, positionA, rotationA.normalized(), scaleA));
    objectB.setWorldTransform(ShapePose(shapeB.center, positionB, rotationB.normalized(), scaleB));
    PairDepth depth(&objectA);
    m_impl->world.contactPairTest(&objectA, &objectB, depth);
    // Shapes that merely touch leave the depth at 0 and count as not penetrating. A deepest value
    // of -0.05 becomes a distance of 0.05.
    if (!(depth.deepest < 0)) return false;
    direction = FromBt(depth.normalTowardsA.normalized());
    distance = -depth.deepest;
    return true;
}

}  // namespace Engine
