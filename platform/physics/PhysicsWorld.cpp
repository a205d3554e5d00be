#include "platform/physics/PhysicsWorld.h"

#include "platform/device/Log.h"
#include "platform/engine/Contacts.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/physics/PhysicsCollider.h"
#include "platform/physics/Rigidbody.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <map>
#include <type_traits>
#include <unordered_map>
#include <utility>

namespace Engine {

namespace {

PhysicsWorld* s_instance = nullptr;

// A narrow-phase point this close counts as touching: faces laid exactly
// against each other touch; Bullet's kept points a few millimetres apart
// (its contact breaking threshold) do not.
constexpr float TOUCH_SLOP = 1e-3f;
// Below this a shape's extent is taken as this (Bullet cannot build empty shapes).
constexpr float MIN_EXTENT = 1e-4f;
// The radius of the ball that tells whether a ray starts inside something.
constexpr float RAY_START_PROBE = 1e-4f;
// How far ahead of a moving object the broad phase's boxes reach, in half
// sizes of the object.
constexpr btScalar BROADPHASE_PREDICTION = 1.0f;
// Rays are finite in Bullet.
constexpr float LONGEST_CAST = 1e6f;
// Hulls of more points than this are reduced to their corners.
constexpr int HULL_OPTIMISE_FROM = 64;

btVector3 ToBt(const Vector3& v) {
    return {v.x, v.y, v.z};
}
Vector3 FromBt(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
btQuaternion ToBt(const Quaternion& q) {
    return {q.x, q.y, q.z, q.w};
}
Quaternion FromBt(const btQuaternion& q) {
    return {q.x(), q.y(), q.z(), q.w()};
}

bool SamePose(const btTransform& a, const btTransform& b) {
    return a.getOrigin() == b.getOrigin() && a.getRotation() == b.getRotation();
}

Vector3 AbsScale(const Transform& t) {
    const Vector3 s = t.lossyScale();
    return {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
}

btTransform ObjectPose(const Transform& t) {
    return btTransform(ToBt(t.rotation()), ToBt(t.position()));
}

// Where the shape's own frame is: the object's pose moved by the scaled centre.
btTransform ShapePose(const ColliderShape& shape, const Vector3& position,
                      const Quaternion& rotation, const Vector3& scale) {
    const Vector3 offset = rotation * Vector3::Scale(shape.center, scale);
    return btTransform(ToBt(rotation), ToBt(position + offset));
}

float Largest(float a, float b) {
    return std::max(std::max(a, b), MIN_EXTENT);
}

// The Bullet shape of the description at that scale; null when it has no
// volume to speak of (a mesh without vertices).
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

struct BodyEntry;
struct ColliderEntry;

// What a Bullet object stands for (its user pointer): one collider, or a
// body whose compound holds its solid colliders.
struct ObjectOwner {
    ColliderEntry* collider = nullptr;
    BodyEntry* body = nullptr;
};

// What every sync reads of an entry comes first, on cache lines of its own:
// with a thousand cars the sync walks are bound by memory, not by maths.
struct alignas(64) ColliderEntry {
    // The sync's merge of the two lists compares ids before anything else:
    // on the first line, which the walk asks for ahead (it was on the third).
    std::uint64_t id = 0;
    PhysicsCollider* collider = nullptr;
    const Transform* transform = nullptr;  // its object's, for life: one hop less a sync
    Ref<Collider> ref;
    // The transform's change stamp when the pose was last placed (0: never);
    // an equal stamp means the same pose, so the sync skips the maths.
    std::uint64_t poseStamp = 0;
    BodyEntry* body = nullptr;  // the attached body
    std::unique_ptr<btCollisionShape> shape;
    bool trigger = false;
    // Triggers and body-less colliders have an object of their own; a solid
    // collider of a body is a child of the body's compound.
    bool inWorld = false;
    bool asChild = false;
    bool queued = false;  // waits in the next sync's list of what to look at
    ColliderShape built;

    ObjectOwner owner;
    Vector3 builtScale;
    std::unique_ptr<btCollisionObject> object;
    btTransform childPose = btTransform::getIdentity();  // in the body's frame
    btTransform lastPose = btTransform::getIdentity();
};

struct alignas(64) BodyEntry {
    Rigidbody* rigidbody = nullptr;
    const Transform* transform = nullptr;  // as on ColliderEntry
    Ref<Rigidbody> ref;
    std::uint64_t poseStamp = 0;  // as on ColliderEntry
    float mass = 0.0f;
    bool shapeDirty = true;
    bool inWorld = false;  // set up for the world (see `added`)
    // In Bullet's world: all but a kinematic body without solid colliders,
    // which can touch nothing and be hit by nothing, so it is kept out of
    // the broad phase.
    bool added = false;
    bool kinematic = false;
    bool queued = false;           // as on ColliderEntry
    std::uint64_t syncedPass = 0;  // the last whole sync that placed it

    std::uint64_t id = 0;
    ObjectOwner owner;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> body;
    std::vector<ColliderEntry*> children;  // in the compound's order
    btTransform lastPose = btTransform::getIdentity();
    // Out of Bullet's world (set up but not `added`), a body's Bullet object
    // is read only once it joins or changes: until then its poses wait here,
    // so the syncs and steps over a thousand traffic cars never touch it. It
    // joins with the pose at the last step's end as the one its first
    // velocity is measured from, as if each step had kept it.
    bool parked = false;
    bool parkedMoved = false;        // lastPose is newer than the Bullet object's
    std::uint64_t parkedAtStep = 0;  // the steps done when it was parked
    std::uint64_t movedAtStep = 0;   // the steps done at its last move since
    btTransform stepPose = btTransform::getIdentity();  // see Unpark
    Vector3 lastVelocity;                               // as last given to or read from Bullet
    Vector3 lastAngularVelocity;

    bool dynamic() const { return inWorld && !kinematic; }
};

bool OwnerIsTrigger(const ObjectOwner* o) {
    return o && o->collider && o->collider->trigger;
}
bool OwnerIsDynamic(const ObjectOwner* o) {
    if (!o) return false;
    if (o->body) return !o->body->kinematic;
    return false;
}
BodyEntry* OwnerBody(const ObjectOwner* o) {
    if (!o) return nullptr;
    return o->body ? o->body : (o->collider ? o->collider->body : nullptr);
}

// Pairs that can matter: a trigger's overlaps, and solid contacts that move
// a dynamic body. Parts of one body never meet.
struct PairFilter final : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        const auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
        const auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
        const auto* oa = static_cast<const ObjectOwner*>(a->getUserPointer());
        const auto* ob = static_cast<const ObjectOwner*>(b->getUserPointer());
        if (!oa || !ob) return true;  // a query's own object
        const BodyEntry* ba = OwnerBody(oa);
        if (ba && ba == OwnerBody(ob)) return false;
        return OwnerIsTrigger(oa) || OwnerIsTrigger(ob) || OwnerIsDynamic(oa) || OwnerIsDynamic(ob);
    }
};

// The collider a Bullet object and child index stand for.
ColliderEntry* ColliderOf(const btCollisionObject* object, int index) {
    const auto* owner = static_cast<const ObjectOwner*>(object->getUserPointer());
    if (!owner) return nullptr;
    if (owner->collider) return owner->collider;
    if (!owner->body) return nullptr;
    const auto& children = owner->body->children;
    if (index >= 0 && index < static_cast<int>(children.size())) return children[index];
    return children.size() == 1 ? children.front() : nullptr;
}

// Which colliders a query sees.
struct QueryFilter {
    std::uint32_t layerMask = Physics::ALL_LAYERS;
    bool hitTriggers = true;
    const GameObject* ignore = nullptr;

    bool Accepts(const ColliderEntry* e) const {
        if (!e || !e->ref) return false;
        if (e->trigger && !hitTriggers) return false;
        const GameObject& g = e->collider->gameObject();
        const int layer = g.layer();
        if (layer < 0 || layer >= 32 || !(layerMask & (1u << layer))) return false;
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

    TouchCollector(const btCollisionObject* probe, const QueryFilter& filter)
        : m_probe(probe), m_filter(filter) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        return object != m_probe && m_filter.MayAccept(object);
    }

    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int,
                             int index0, const btCollisionObjectWrapper* w1, int,
                             int index1) override {
        if (cp.getDistance() > TOUCH_SLOP) return 0;
        const bool probeFirst = w0->getCollisionObject() == m_probe;
        ColliderEntry* e = probeFirst ? ColliderOf(w1->getCollisionObject(), index1)
                                      : ColliderOf(w0->getCollisionObject(), index0);
        if (!m_filter.Accepts(e)) return 0;
        // The normal on B points towards A.
        const Vector3 normal = FromBt(probeFirst ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB);
        const Vector3 point =
            FromBt(probeFirst ? cp.getPositionWorldOnB() : cp.getPositionWorldOnA());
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

    ColliderEntry* entry = nullptr;
    btVector3 normal;

protected:
    // Keeps the hit when it is accepted and nearer than the one kept.
    bool Take(const btCollisionObject* object, const btCollisionWorld::LocalShapeInfo* part,
              btScalar fraction, const btVector3& hitNormal, bool normalInWorld) {
        const int index = part ? part->m_triangleIndex : -1;
        ColliderEntry* e = ColliderOf(object, index);
        if (!m_filter.Accepts(e) || fraction >= this->m_closestHitFraction) return false;
        this->m_closestHitFraction = fraction;
        entry = e;
        normal = normalInWorld ? hitNormal : object->getWorldTransform().getBasis() * hitNormal;
        return true;
    }

private:
    const QueryFilter& m_filter;
};

struct RayCollector final : NearestCollector<btCollisionWorld::RayResultCallback> {
    using NearestCollector::NearestCollector;

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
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

struct PairKey {
    std::uint64_t low;
    std::uint64_t high;
    bool trigger;
    auto operator<=>(const PairKey&) const = default;
};

// Who hears about a collider's contacts: its object, and its body's object
// when that is another.
struct Party {
    Ref<Collider> collider;
    Ref<GameObject> object;
    Ref<GameObject> bodyObject;
    Vector3 velocity;
};

struct PairState {
    Party low;
    Party high;
    // Collisions only: the points, normals towards `low`.
    std::vector<ContactPoint> contacts;
    Vector3 impulse;
};

Party PartyOf(const ColliderEntry& e) {
    Party p;
    p.collider = e.ref;
    p.object = Ref<GameObject>(&e.collider->gameObject());
    if (e.body) {
        GameObject& g = e.body->rigidbody->gameObject();
        if (&g != &e.collider->gameObject()) p.bodyObject = Ref<GameObject>(&g);
        p.velocity = e.body->rigidbody->velocity();
    }
    return p;
}

// Bullet recomputes every object's bounds at each step. The objects that are
// not bodies (triggers, colliders without a body) move only through the
// sync, which recomputes their bounds whenever their pose changes, so the
// step recomputes only the bodies', which the step itself moves: with a
// thousand cars that pass was a second walk over every trigger.
struct DynamicsWorld final : btDiscreteDynamicsWorld {
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
    void updateAabbs() override {
        for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
            btRigidBody* body = m_nonStaticRigidBodies[i];
            if (m_forceUpdateAllAabbs || body->isActive()) updateSingleAabb(body);
        }
    }
};

struct ContactEvent {
    bool enter;
    bool trigger;
    PairState pair;
};

}  // namespace

struct PhysicsWorld::Impl {
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    DynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    PairFilter filter;

    std::uint64_t nextId = 1;
    std::vector<std::unique_ptr<ColliderEntry>> colliders;  // in the order they joined
    std::unordered_map<const PhysicsCollider*, ColliderEntry*> colliderIndex;
    std::vector<std::unique_ptr<BodyEntry>> bodies;
    std::unordered_map<const Rigidbody*, BodyEntry*> bodyIndex;
    std::map<PairKey, PairState> pairs;
    std::deque<ContactEvent> events;
    bool dispatching = false;
    // Some body's compound waits to be made again: the sync's last walk over
    // the bodies is needed only then.
    bool compoundsDirty = false;

    // What sits on each transform, so a sync can look at the moved ones only.
    struct Placed {
        BodyEntry* body = nullptr;
        std::vector<ColliderEntry*> colliders;
    };
    std::unordered_map<const Transform*, Placed> placed;
    // Joined since the last sync.
    std::vector<BodyEntry*> queuedBodies;
    std::vector<ColliderEntry*> queuedColliders;
    // Since the last sync only poses moved: no setting was edited, no body
    // joined or left, no parent changed, and nothing needs a look every sync
    // (a dynamic body's velocities and forces, a collider without a shape yet,
    // a mesh that may be edited in place). A sync then looks only at what
    // sits on or below the transforms changed since (Transform::TakeChanged),
    // not at every body and collider: casts between two steps see only the
    // few cars that moved in between.
    bool onlyPoses = false;
    std::uint64_t editsSeen = 0;
    std::uint64_t syncPasses = 0;
    std::uint64_t stepsDone = 0;  // when a parked body last moved, against the steps

    Impl() {
        world.getPairCache()->setOverlapFilterCallback(&filter);
        // A moving object's box in the broad phase's tree reaches a half size
        // ahead along its motion, so a car moving less than that a step keeps
        // its tree leaf for several steps instead of a re-insert every step.
        // Only which pairs are looked at changes, never what touches.
        broadphase.setVelocityPrediction(BROADPHASE_PREDICTION);
        world.setGravity(btVector3(0, PhysicsWorld::DEFAULT_GRAVITY_Y, 0));
    }

    ~Impl() { Clear(); }

    void Clear() {
        for (auto& c : colliders)
            if (c->inWorld) world.removeCollisionObject(c->object.get());
        for (auto& b : bodies)
            if (b->added) world.removeRigidBody(b->body.get());
        for (auto& c : colliders)
            if (c->collider && c->ref) PhysicsWorld::SetAttached(*c->collider, nullptr);
        colliders.clear();
        colliderIndex.clear();
        bodies.clear();
        bodyIndex.clear();
        pairs.clear();
        events.clear();
        placed.clear();
        queuedBodies.clear();
        queuedColliders.clear();
        onlyPoses = false;
    }

    void Queue(ColliderEntry& e) {
        if (e.queued) return;
        e.queued = true;
        queuedColliders.push_back(&e);
    }
    void Queue(BodyEntry& b) {
        if (b.queued) return;
        b.queued = true;
        queuedBodies.push_back(&b);
    }
    void Unplace(const Transform* t, ColliderEntry* c, BodyEntry* b) {
        auto it = placed.find(t);
        if (it == placed.end()) return;
        if (c) std::erase(it->second.colliders, c);
        if (b && it->second.body == b) it->second.body = nullptr;
        if (!it->second.body && it->second.colliders.empty()) placed.erase(it);
    }

    // --- membership

    BodyEntry* BodyFor(const PhysicsCollider& c) const {
        for (const Transform* t = &c.transform(); t; t = t->parent()) {
            if (auto* rb = t->gameObject().GetComponent<Rigidbody>()) {
                auto it = bodyIndex.find(rb);
                if (it != bodyIndex.end()) return it->second;
            }
        }
        return nullptr;
    }

    void Resolve(ColliderEntry& e) {
        BodyEntry* body = BodyFor(*e.collider);
        if (body == e.body) return;
        Detach(e);
        e.body = body;
        PhysicsWorld::SetAttached(*e.collider, body ? body->rigidbody : nullptr);
    }

    void ResolveAll() {
        for (auto& c : colliders)
            if (c->ref) Resolve(*c);
    }

    // Takes the collider out of Bullet (it is placed again at the next sync).
    void Detach(ColliderEntry& e) {
        if (e.inWorld) {
            world.removeCollisionObject(e.object.get());
            e.inWorld = false;
        }
        if (e.asChild && e.body) {
            std::erase(e.body->children, &e);
            e.body->shapeDirty = true;
            compoundsDirty = true;
        }
        e.asChild = false;
    }

    void RemoveCollider(const PhysicsCollider& c) {
        auto it = colliderIndex.find(&c);
        if (it == colliderIndex.end()) return;
        ColliderEntry* e = it->second;
        EndPairsOf(e->id);
        Detach(*e);
        colliderIndex.erase(it);
        if (e->queued) std::erase(queuedColliders, e);
        Unplace(e->transform, e, nullptr);
        std::erase_if(colliders, [e](const auto& p) { return p.get() == e; });
    }

    void RemoveBody(const Rigidbody& rb) {
        auto it = bodyIndex.find(&rb);
        if (it == bodyIndex.end()) return;
        BodyEntry* b = it->second;
        for (auto& c : colliders) {
            if (c->body != b) continue;
            Detach(*c);
            c->body = nullptr;
            if (c->ref) PhysicsWorld::SetAttached(*c->collider, nullptr);
        }
        if (b->added) world.removeRigidBody(b->body.get());
        bodyIndex.erase(it);
        if (b->queued) std::erase(queuedBodies, b);
        Unplace(b->transform, nullptr, b);
        onlyPoses = false;
        std::erase_if(bodies, [b](const auto& p) { return p.get() == b; });
        ResolveAll();  // colliders may fall to a body further up
    }

    // --- sync

    void SyncBody(BodyEntry& b) {
        Rigidbody& rb = *b.rigidbody;
        const bool kinematic = rb.isKinematic();
        const float mass = kinematic ? 0.0f : rb.mass();
        if (!b.body) {
            b.compound = std::make_unique<btCompoundShape>();
            btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, b.compound.get());
            b.body = std::make_unique<btRigidBody>(info);
            b.body->setUserPointer(&b.owner);
            // Its own gravity (the body's switch), kept when it joins the world.
            b.body->setFlags(b.body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
            b.lastPose = ObjectPose(rb.transform());
            b.body->setWorldTransform(b.lastPose);
            b.body->setInterpolationWorldTransform(b.lastPose);
        }
        if (!b.inWorld || kinematic != b.kinematic || mass != b.mass) {
            Unpark(b);
            // Out until the compound is made again below, with the new mass properties.
            if (b.added) world.removeRigidBody(b.body.get());
            b.added = false;
            b.inWorld = false;
            b.kinematic = kinematic;
            b.mass = mass;
            int flags = b.body->getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT |
                                                        btCollisionObject::CF_STATIC_OBJECT);
            if (kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
            b.body->setCollisionFlags(flags);
            b.shapeDirty = true;
            compoundsDirty = true;
            if (!kinematic) b.lastVelocity = Vector3(NAN, NAN, NAN);  // give the velocities below
        }
        const std::uint64_t stamp = b.transform->changeStamp();
        if (stamp != b.poseStamp) {
            const btTransform pose = ObjectPose(*b.transform);
            if (!SamePose(pose, b.lastPose) && b.parked) {
                // The first move since a step: the pose that step ended with.
                if (b.movedAtStep != stepsDone && b.parkedMoved) b.stepPose = b.lastPose;
                b.movedAtStep = stepsDone;
                b.parkedMoved = true;
                b.lastPose = pose;
            } else if (!SamePose(pose, b.lastPose)) {
                b.body->setWorldTransform(pose);
                if (!kinematic) {
                    b.body->setInterpolationWorldTransform(pose);
                    b.body->activate(true);
                }
                // A body without mass is static to Bullet, whose step leaves its bounds alone.
                if (b.added && b.body->isStaticObject()) world.updateSingleAabb(b.body.get());
                b.lastPose = pose;
            }
            b.poseStamp = stamp;
        }
        if (kinematic) return;
        b.body->setDamping(std::clamp(rb.drag(), 0.0f, 1.0f),
                           std::clamp(rb.angularDrag(), 0.0f, 1.0f));
        b.body->setGravity(rb.useGravity() ? ToBt(s_instance->gravity()) : btVector3(0, 0, 0));
        if (!(rb.velocity() == b.lastVelocity) ||
            !(rb.angularVelocity() == b.lastAngularVelocity)) {
            b.body->setLinearVelocity(ToBt(rb.velocity()));
            b.body->setAngularVelocity(ToBt(rb.angularVelocity()));
            b.body->activate(true);
            b.lastVelocity = rb.velocity();
            b.lastAngularVelocity = rb.angularVelocity();
        }
        const Vector3 force = PhysicsWorld::TakeForce(rb);
        if (force.sqrMagnitude() > 0.0f) {
            b.body->applyCentralForce(ToBt(force));
            b.body->activate(true);
        }
    }

    void SyncCollider(ColliderEntry& e) {
        PhysicsCollider& c = *e.collider;
        const Transform& t = *e.transform;
        const ColliderShape wanted = c.shape();
        const bool trigger = c.isTrigger();
        const bool asChild = e.body && !trigger;
        const std::uint64_t stamp = t.changeStamp();
        // Unmoved and unchanged, it is placed as it was. A child's pose is in
        // its body's frame, and the body's transform is this one or above it.
        if (stamp == e.poseStamp && e.shape && wanted == e.built && trigger == e.trigger &&
            asChild == e.asChild && (asChild || e.inWorld))
            return;
        const Vector3 scale = AbsScale(t);
        if (!e.shape || !(wanted == e.built) || !(scale == e.builtScale)) {
            Detach(e);
            e.object.reset();
            e.shape = BuildShape(wanted, scale);
            e.built = wanted;
            e.builtScale = scale;
        } else if (trigger != e.trigger || asChild != e.asChild) {
            Detach(e);
        }
        e.trigger = trigger;
        if (!e.shape) return;
        const btTransform pose = ShapePose(wanted, t.position(), t.rotation(), scale);
        if (asChild) {
            const btTransform local = e.body->lastPose.inverse() * pose;
            if (!e.asChild) {
                e.asChild = true;
                e.childPose = local;
                e.body->children.push_back(&e);
                e.body->shapeDirty = true;
                compoundsDirty = true;
            } else if (!SamePose(local, e.childPose)) {
                e.childPose = local;
                e.body->shapeDirty = true;
                compoundsDirty = true;
            }
            e.poseStamp = stamp;
            return;
        }
        if (!e.inWorld) {
            if (!e.object) e.object = std::make_unique<btCollisionObject>();
            e.object->setCollisionShape(e.shape.get());
            e.object->setUserPointer(&e.owner);
            int flags = trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0;
            flags |= e.body ? btCollisionObject::CF_KINEMATIC_OBJECT
                            : btCollisionObject::CF_STATIC_OBJECT;
            e.object->setCollisionFlags(flags);
            e.object->setActivationState(DISABLE_DEACTIVATION);
            e.object->setWorldTransform(pose);
            e.lastPose = pose;
            world.addCollisionObject(e.object.get(), btBroadphaseProxy::DefaultFilter,
                                     btBroadphaseProxy::AllFilter);
            e.inWorld = true;
        } else if (!SamePose(pose, e.lastPose)) {
            e.object->setWorldTransform(pose);
            e.lastPose = pose;
            world.updateSingleAabb(e.object.get());
        }
        e.poseStamp = stamp;
    }

    // A body set up outside Bullet's world waits with its Bullet object as it is.
    void Park(BodyEntry& b) {
        b.parked = true;
        b.parkedMoved = false;
        b.parkedAtStep = b.movedAtStep = stepsDone;
        b.stepPose = b.body->getWorldTransform();
    }

    // Gives a parked body's Bullet object what each sync and step would have:
    // its latest pose, and as the step's kept pose the one it had when the
    // last step ended (stepPose while unmoved or moved since that step).
    void Unpark(BodyEntry& b) {
        if (!b.parked) return;
        if (stepsDone != b.parkedAtStep) {
            const bool movedSince = b.movedAtStep == stepsDone && b.parkedMoved;
            b.body->setInterpolationWorldTransform(movedSince || !b.parkedMoved ? b.stepPose
                                                                                : b.lastPose);
        }
        if (b.parkedMoved) b.body->setWorldTransform(b.lastPose);
        b.parked = false;
    }

    void RebuildCompound(BodyEntry& b) {
        Unpark(b);
        // Keep the compound in the colliders' order, so hits and contacts are deterministic.
        std::sort(b.children.begin(), b.children.end(),
                  [](const ColliderEntry* x, const ColliderEntry* y) { return x->id < y->id; });
        if (b.added) world.removeRigidBody(b.body.get());
        b.added = false;
        auto compound =
            std::make_unique<btCompoundShape>(false, static_cast<int>(b.children.size()));
        for (ColliderEntry* c : b.children)
            compound->addChildShape(c->childPose, c->shape.get());
        b.body->setCollisionShape(compound.get());
        b.compound = std::move(compound);
        if (!b.kinematic) {
            btVector3 inertia(1, 1, 1);
            if (!b.children.empty())
                b.compound->calculateLocalInertia(b.mass, inertia);
            else
                inertia *= b.mass * 0.1f;  // a ball of radius 0.5
            b.body->setMassProps(b.mass, inertia);
            b.body->updateInertiaTensor();
        }
        if (!b.kinematic || !b.children.empty()) {
            world.addRigidBody(b.body.get(), btBroadphaseProxy::DefaultFilter,
                               btBroadphaseProxy::AllFilter);
            b.added = true;
        }
        // A kinematic body never sleeps, so it always meets what it is moved into.
        if (b.kinematic)
            b.body->forceActivationState(DISABLE_DEACTIVATION);
        else
            b.body->activate(true);
        b.inWorld = true;
        b.shapeDirty = false;
        if (!b.added) Park(b);
    }

    void Sync() {
        if (!SyncMoved()) SyncAll();
    }

    // Nothing left to look at every sync, once this one is done.
    static bool Quiet(const BodyEntry& b) { return b.kinematic; }
    static bool Quiet(const ColliderEntry& c) {
        return c.shape && c.built.kind != ColliderShape::Kind::ConvexMesh;
    }

    // The entries lie scattered on the heap, each with its component and
    // transform elsewhere again: asks for an entry a few turns ahead of the
    // walk, and for its component and transform a few turns after that, so
    // a walk over a thousand cars does not wait on memory at every one.
    template <class Entry>
    static void PrefetchAhead(const std::vector<std::unique_ptr<Entry>>& list, std::size_t i) {
        constexpr std::size_t ENTRY_AHEAD = 8, PARTS_AHEAD = 4;
        if (i + ENTRY_AHEAD < list.size()) {
            const char* e = reinterpret_cast<const char*>(list[i + ENTRY_AHEAD].get());
            __builtin_prefetch(e);
            __builtin_prefetch(e + 64);
        }
        if (i + PARTS_AHEAD < list.size()) {
            const Entry& e = *list[i + PARTS_AHEAD];
            __builtin_prefetch(e.transform);
            if constexpr (std::is_same_v<Entry, BodyEntry>) {
                __builtin_prefetch(e.rigidbody);
            } else {
                __builtin_prefetch(e.collider);
                // Its own Bullet object and shape, and then its broad-phase box.
                __builtin_prefetch(e.object.get());
                __builtin_prefetch(e.shape.get());
            }
        }
        if constexpr (std::is_same_v<Entry, ColliderEntry>) {
            constexpr std::size_t PROXY_AHEAD = 2;
            if (i + PROXY_AHEAD < list.size()) {
                const Entry& e = *list[i + PROXY_AHEAD];
                if (e.inWorld && e.object) __builtin_prefetch(e.object->getBroadphaseHandle());
            }
        }
    }

    // One walk over bodies and colliders together, in the order they joined
    // (both lists are in that order): a car's body and its colliders sit on
    // one transform, read once while it is in the cache, not once per list.
    // A solid collider is placed in its body's frame, so its body goes first.
    void SyncAll() {
        bool quiet = true;
        const std::uint64_t pass = ++syncPasses;
        const auto syncBody = [&](BodyEntry& b) {
            if (b.syncedPass == pass) return;
            b.syncedPass = pass;
            if (!b.ref) return;
            SyncBody(b);
            quiet = quiet && Quiet(b);
        };
        std::size_t i = 0, j = 0;
        while (i < bodies.size() || j < colliders.size()) {
            if (j == colliders.size() || (i < bodies.size() && bodies[i]->id < colliders[j]->id)) {
                PrefetchAhead(bodies, i);
                syncBody(*bodies[i++]);
                continue;
            }
            PrefetchAhead(colliders, j);
            ColliderEntry& c = *colliders[j++];
            if (!c.ref) continue;
            if (c.body) syncBody(*c.body);
            SyncCollider(c);
            quiet = quiet && Quiet(c);
        }
        Synced(quiet);
    }

    // Looks only at what joined, and at what sits on or below a transform
    // changed since the last sync; false when that would not be enough.
    bool SyncMoved() {
        if (!onlyPoses || editsSeen != Collider::edits()) return false;
        const std::vector<Transform*>& moved = Transform::changedSinceTake();
        // Each moved one costs a look-up or two in scattered memory: past a
        // quarter of the entries, one walk over them all in order reads less
        // (a step after every car has moved).
        if (moved.size() * 4 > bodies.size() + colliders.size()) return false;
        for (const Transform* t : moved)
            if (t) QueueBelow(*t);
        // In the order they joined, as a whole walk takes them.
        std::sort(queuedBodies.begin(), queuedBodies.end(),
                  [](const BodyEntry* x, const BodyEntry* y) { return x->id < y->id; });
        std::sort(queuedColliders.begin(), queuedColliders.end(),
                  [](const ColliderEntry* x, const ColliderEntry* y) { return x->id < y->id; });
        bool quiet = true;
        // Bodies first: a solid collider is placed in its body's frame.
        for (BodyEntry* b : queuedBodies) {
            if (!b->ref) continue;
            SyncBody(*b);
            quiet = quiet && Quiet(*b);
        }
        for (ColliderEntry* c : queuedColliders) {
            if (!c->ref) continue;
            SyncCollider(*c);
            quiet = quiet && Quiet(*c);
        }
        Synced(quiet);
        return true;
    }

    void QueueBelow(const Transform& t) {
        if (auto it = placed.find(&t); it != placed.end()) {
            if (it->second.body) Queue(*it->second.body);
            for (ColliderEntry* c : it->second.colliders)
                Queue(*c);
        }
        for (int i = 0; i < t.childCount(); ++i)
            QueueBelow(*t.GetChild(i));
    }

    void Synced(bool quiet) {
        for (BodyEntry* b : queuedBodies)
            b->queued = false;
        for (ColliderEntry* c : queuedColliders)
            c->queued = false;
        queuedBodies.clear();
        queuedColliders.clear();
        if (compoundsDirty) {
            compoundsDirty = false;
            for (auto& b : bodies)
                if (b->ref && b->shapeDirty) RebuildCompound(*b);
        }
        Transform::TakeChanged();
        editsSeen = Collider::edits();
        onlyPoses = quiet;
    }

    void WriteBack() {
        ++stepsDone;
        // Only poses moved since the last sync: every body is kinematic, and
        // the step moved none of them.
        if (onlyPoses) return;
        for (auto& b : bodies) {
            if (!b->ref) continue;
            if (!b->dynamic()) continue;
            Rigidbody& rb = *b->rigidbody;
            const btTransform& pose = b->body->getWorldTransform();
            Transform& t = rb.transform();
            t.SetPositionAndRotation(FromBt(pose.getOrigin()), FromBt(pose.getRotation()));
            // As the transform holds it, so that only the game's own moves count as teleports.
            b->lastPose = ObjectPose(t);
            rb.SetVelocity(FromBt(b->body->getLinearVelocity()));
            rb.SetAngularVelocity(FromBt(b->body->getAngularVelocity()));
            b->lastVelocity = rb.velocity();
            b->lastAngularVelocity = rb.angularVelocity();
            PhysicsWorld::SetSleeping(rb, b->body->getActivationState() == ISLAND_SLEEPING);
        }
    }

    // --- contacts

    std::map<PairKey, PairState> Touching() {
        std::map<PairKey, PairState> now;
        const int manifolds = dispatcher.getNumManifolds();
        for (int i = 0; i < manifolds; ++i) {
            const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            for (int j = 0; j < m->getNumContacts(); ++j) {
                const btManifoldPoint& p = m->getContactPoint(j);
                if (p.getDistance() > TOUCH_SLOP) continue;
                ColliderEntry* a = ColliderOf(m->getBody0(), p.m_index0);
                ColliderEntry* b = ColliderOf(m->getBody1(), p.m_index1);
                if (!a || !b || a == b || !a->ref || !b->ref) continue;
                if (a->body && a->body == b->body) continue;
                const bool trigger = a->trigger || b->trigger;
                const bool aLow = a->id < b->id;
                const PairKey key{aLow ? a->id : b->id, aLow ? b->id : a->id, trigger};
                auto [it, fresh] = now.try_emplace(key);
                PairState& s = it->second;
                if (fresh) {
                    s.low = PartyOf(aLow ? *a : *b);
                    s.high = PartyOf(aLow ? *b : *a);
                }
                if (trigger) continue;
                // The normal on body 1 points towards body 0 (a).
                const btVector3 towardsLow = aLow ? p.m_normalWorldOnB : -p.m_normalWorldOnB;
                s.contacts.push_back(
                    {FromBt(p.getPositionWorldOnB()), FromBt(towardsLow), p.getDistance()});
                s.impulse += FromBt(towardsLow * p.getAppliedImpulse());
            }
        }
        return now;
    }

    void Report() {
        std::map<PairKey, PairState> now = Touching();
        for (auto& [key, state] : pairs)
            if (!now.count(key)) events.push_back({false, key.trigger, std::move(state)});
        for (auto& [key, state] : now)
            if (!pairs.count(key)) events.push_back({true, key.trigger, state});
        pairs = std::move(now);
        Dispatch();
    }

    void EndPairsOf(std::uint64_t id) {
        for (auto it = pairs.begin(); it != pairs.end();) {
            if (it->first.low == id || it->first.high == id) {
                events.push_back({false, it->first.trigger, std::move(it->second)});
                it = pairs.erase(it);
            } else {
                ++it;
            }
        }
        Dispatch();
    }

    static void Tell(const Party& self, const Party& other, const ContactEvent& e, bool selfIsLow) {
        Collider* otherCollider = other.collider.Get();
        if (!otherCollider) return;
        Collision collision;
        if (!e.trigger) {
            collision.collider = other.collider;
            collision.gameObject = other.bodyObject ? other.bodyObject : other.object;
            collision.relativeVelocity = self.velocity - other.velocity;
            collision.impulse = selfIsLow ? e.pair.impulse : -e.pair.impulse;
            collision.contacts = e.pair.contacts;
            if (!selfIsLow)
                for (ContactPoint& p : collision.contacts)
                    p.normal = -p.normal;
        }
        for (const Ref<GameObject>* receiver : {&self.object, &self.bodyObject}) {
            GameObject* g = receiver->Get();
            if (!g || !other.collider) continue;
            if (e.trigger) {
                if (e.enter)
                    Contacts::TriggerEnter(*g, *otherCollider);
                else
                    Contacts::TriggerExit(*g, *otherCollider);
            } else {
                if (e.enter)
                    Contacts::CollisionEnter(*g, collision);
                else
                    Contacts::CollisionExit(*g, collision);
            }
        }
    }

    // Callbacks may enable, disable or destroy colliders: what they end joins
    // the queue, and the outermost call delivers everything in order.
    void Dispatch() {
        if (dispatching) return;
        dispatching = true;
        while (!events.empty()) {
            const ContactEvent e = std::move(events.front());
            events.pop_front();
            Tell(e.pair.low, e.pair.high, e, true);
            Tell(e.pair.high, e.pair.low, e, false);
        }
        dispatching = false;
    }
};

PhysicsWorld& PhysicsWorld::Instance() {
    static PhysicsWorld* system = [] {
        static PhysicsWorld s;
        Runtime::AddSystem(s, SystemPriority::PHYSICS);
        return &s;
    }();
    return *system;
}

PhysicsWorld* PhysicsWorld::Existing() {
    return s_instance;
}

PhysicsWorld::PhysicsWorld() : m_impl(std::make_unique<Impl>()) {
    s_instance = this;
}

// At the end of the process; the frame's list of systems may be gone by then.
PhysicsWorld::~PhysicsWorld() {
    s_instance = nullptr;
}

void PhysicsWorld::SetAttached(Collider& collider, Rigidbody* body) {
    collider.m_attachedRigidbody = body;
}

Vector3 PhysicsWorld::TakeForce(Rigidbody& body) {
    return std::exchange(body.m_force, Vector3::zero());
}

void PhysicsWorld::SetSleeping(Rigidbody& body, bool sleeping) {
    body.m_sleeping = sleeping;
}

void PhysicsWorld::Add(PhysicsCollider& collider) {
    Impl& w = *m_impl;
    if (w.colliderIndex.count(&collider)) return;
    auto e = std::make_unique<ColliderEntry>();
    e->collider = &collider;
    e->transform = &collider.transform();
    e->ref = Ref<Collider>(&collider);
    e->id = w.nextId++;
    e->owner.collider = e.get();
    ColliderEntry& entry = *e;
    w.colliderIndex.emplace(&collider, e.get());
    w.placed[entry.transform].colliders.push_back(&entry);
    w.colliders.push_back(std::move(e));
    w.Resolve(entry);
    w.Queue(entry);
}

void PhysicsWorld::Remove(PhysicsCollider& collider) {
    m_impl->RemoveCollider(collider);
    SetAttached(collider, nullptr);
}

void PhysicsWorld::Add(Rigidbody& body) {
    Impl& w = *m_impl;
    if (w.bodyIndex.count(&body)) return;
    auto b = std::make_unique<BodyEntry>();
    b->rigidbody = &body;
    b->transform = &body.transform();
    b->ref = Ref<Rigidbody>(&body);
    b->id = w.nextId++;
    b->owner.body = b.get();
    w.bodyIndex.emplace(&body, b.get());
    w.placed[b->transform].body = b.get();
    w.bodies.push_back(std::move(b));
    w.compoundsDirty = true;  // a new body's compound is made at the next sync
    w.onlyPoses = false;      // colliders below may belong to it now
    w.ResolveAll();
}

void PhysicsWorld::Remove(Rigidbody& body) {
    m_impl->RemoveBody(body);
}

void PhysicsWorld::HierarchyChanged() {
    m_impl->onlyPoses = false;
    m_impl->ResolveAll();
}

void PhysicsWorld::SyncTransforms() {
    m_impl->Sync();
}

void PhysicsWorld::Step(float dt) {
    Impl& w = *m_impl;
    if (!(dt > 0.0f) || !std::isfinite(dt)) return;
    w.world.setGravity(ToBt(m_gravity));
    w.Sync();
    w.world.stepSimulation(dt, 0);
    w.WriteBack();
    w.Report();
}

std::size_t PhysicsWorld::colliderCount() const {
    return m_impl->colliders.size();
}

std::size_t PhysicsWorld::bodyCount() const {
    return m_impl->bodies.size();
}

std::size_t PhysicsWorld::contactCount() const {
    return m_impl->pairs.size();
}

void PhysicsWorld::OnFixedStep() {
    Step(Time::fixedDeltaTime());
}

void PhysicsWorld::OnReset() {
    m_impl->Clear();
    Transform::TakeChanged();  // the list holds only the destroyed objects' nulls by now
    m_gravity = Vector3(0.0f, DEFAULT_GRAVITY_Y, 0.0f);
    m_queriesHitTriggers = true;
}

namespace {

bool UsableCast(const Vector3& origin, const Vector3& direction, float maxDistance) {
    return std::isfinite(origin.x) && std::isfinite(origin.y) && std::isfinite(origin.z) &&
           direction.sqrMagnitude() > 1e-12f && std::isfinite(direction.sqrMagnitude()) &&
           maxDistance >= 0.0f;
}

QueryFilter FilterOf(std::uint32_t layerMask, QueryTriggerInteraction triggers,
                     bool queriesHitTriggers, const GameObject* ignore) {
    const bool hitTriggers = triggers == QueryTriggerInteraction::Collide ||
                             (triggers == QueryTriggerInteraction::UseGlobal && queriesHitTriggers);
    return {layerMask, hitTriggers, ignore};
}

// What the ball at `center` touches, in the order met.
std::vector<TouchCollector::Touch> BallTouches(btCollisionWorld& world, btSphereShape& ball,
                                               const Vector3& center, const QueryFilter& filter) {
    btCollisionObject probe;
    probe.setCollisionShape(&ball);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
    TouchCollector touching(&probe, filter);
    world.contactTest(&probe, touching);
    return std::move(touching.touches);
}

}  // namespace

bool PhysicsWorld::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                           float maxDistance, std::uint32_t layerMask,
                           QueryTriggerInteraction triggers, const GameObject* ignore) {
    if (!UsableCast(origin, direction, maxDistance)) return false;
    // A ray is a sweep of a ball too small to matter.
    return SphereCast(origin, RAY_START_PROBE, direction, hit, maxDistance, layerMask, triggers,
                      ignore);
}

bool PhysicsWorld::SphereCast(const Vector3& origin, float radius, const Vector3& direction,
                              RaycastHit& hit, float maxDistance, std::uint32_t layerMask,
                              QueryTriggerInteraction triggers, const GameObject* ignore) {
    if (!UsableCast(origin, direction, maxDistance) || !(radius > 0.0f) || !std::isfinite(radius))
        return false;
    Impl& w = *m_impl;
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
    if (length <= 0.0f) return false;

    const Vector3 end = origin + dir * length;
    if (radius <= RAY_START_PROBE) {
        RayCollector ray(filter);
        w.world.rayTest(ToBt(origin), ToBt(end), ray);
        if (!ray.entry) return false;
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
    std::sort(touches.begin(), touches.end(),
              [](const auto& x, const auto& y) { return x.entry->id < y.entry->id; });
    for (const auto& t : touches)
        out.push_back(t.entry->collider);
    return out;
}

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
    btCollisionObject objectA, objectB;
    objectA.setCollisionShape(builtA.get());
    objectB.setCollisionShape(builtB.get());
    objectA.setWorldTransform(ShapePose(shapeA, positionA, rotationA.normalized(), scaleA));
    objectB.setWorldTransform(ShapePose(shapeB, positionB, rotationB.normalized(), scaleB));
    PairDepth depth(&objectA);
    m_impl->world.contactPairTest(&objectA, &objectB, depth);
    if (!(depth.deepest < 0)) return false;
    direction = FromBt(depth.normalTowardsA.normalized());
    distance = -depth.deepest;
    return true;
}

}  // namespace Engine
