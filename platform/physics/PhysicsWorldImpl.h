#pragma once

// What the physics world's phases share (internal to platform/physics): the entries kept for
// bodies and colliders, the pairs touching, and PhysicsWorld::Impl. Each phase has a file:
// PhysicsWorld.cpp (membership and the facade), PhysicsWorldShapes.cpp (Bullet shapes),
// PhysicsWorldSync.cpp (components to Bullet and back), PhysicsWorldContacts.cpp (enter and exit
// reports), PhysicsWorldQueries.cpp (casts and overlaps).

#include "platform/engine/Collider.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Transform.h"
#include "platform/physics/ColliderShape.h"
#include "platform/physics/PhysicsCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include <vector>

namespace Engine::detail {

// A narrow-phase point this close counts as touching: faces laid exactly
// against each other touch; Bullet's kept points a few millimetres apart
// (its contact breaking threshold) do not.
inline constexpr float TOUCH_SLOP = 1e-3f;

inline btVector3 ToBt(const Vector3& v) {
    return {v.x, v.y, v.z};
}
inline Vector3 FromBt(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline btQuaternion ToBt(const Quaternion& q) {
    return {q.x, q.y, q.z, q.w};
}
inline Quaternion FromBt(const btQuaternion& q) {
    return {q.x(), q.y(), q.z(), q.w()};
}

inline bool SamePose(const btTransform& a, const btTransform& b) {
    return a.getOrigin() == b.getOrigin() && a.getRotation() == b.getRotation();
}

inline Vector3 AbsScale(const Transform& t) {
    const Vector3 s = t.lossyScale();
    return {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
}

inline btTransform ObjectPose(const Transform& t) {
    return btTransform(ToBt(t.rotation()), ToBt(t.position()));
}

// Where the shape's own frame is: the object's pose moved by the scaled centre.
inline btTransform ShapePose(const Vector3& center, const Vector3& position,
                             const Quaternion& rotation, const Vector3& scale) {
    const Vector3 offset = rotation * Vector3::Scale(center, scale);
    return btTransform(ToBt(rotation), ToBt(position + offset));
}

// The Bullet shape of the description at that scale; null when it has no
// volume to speak of (a mesh without vertices). PhysicsWorldShapes.cpp.
std::unique_ptr<btCollisionShape> BuildShape(const ColliderShape& shape, const Vector3& scale);

struct BodyEntry;
struct ColliderEntry;

// What a Bullet object stands for (its user pointer): one collider, or a
// body whose compound holds its solid colliders.
struct ObjectOwner {
    ColliderEntry* collider = nullptr;
    BodyEntry* body = nullptr;
};

// What a sync of a moved entry reads comes first, on cache lines of its
// own, and the rest after: with a thousand cars the sync walks are bound by
// memory, not by maths, so each line a car's sync touches counts.
struct alignas(64) ColliderEntry {
    // Line 0. The sync's merge of the two lists compares ids before anything
    // else; the walk asks for the first lines ahead.
    std::uint64_t id = 0;
    PhysicsCollider* collider = nullptr;
    const Transform* transform = nullptr;  // its object's, for life: one hop less a sync
    // The transform's change stamp when the pose was last placed (0: never);
    // an equal stamp means the same pose, so the sync skips the maths.
    std::uint64_t poseStamp = 0;
    BodyEntry* body = nullptr;  // the attached body
    std::unique_ptr<btCollisionObject> object;
    // The collider's life block (`ref` holds it): read for whether the
    // collider is still there, without the handle's own line.
    const detail::LifeBlock* life = nullptr;
    bool trigger = false;
    // Triggers and body-less colliders have an object of their own; a solid
    // collider of a body is a child of the body's compound.
    bool inWorld = false;
    bool asChild = false;
    bool queued = false;  // waits in the next sync's list of what to look at
    // A mesh can be edited in place with no setting changed: read every sync.
    bool meshShape = false;

    // Line 1.
    btTransform lastPose = btTransform::getIdentity();

    // Line 2: what the built shape is placed and scaled by.
    Vector3 builtScale;
    Vector3 builtCenter;
    std::unique_ptr<btCollisionShape> shape;
    Ref<Collider> ref;
    ObjectOwner owner;

    // Read only when a setting changed, it joins or leaves.
    ColliderShape built;
    btTransform childPose = btTransform::getIdentity();  // in the body's frame
    // Where it sits in the world's list, the sync's queue and its body's
    // list of attached colliders: each leaves any of them in constant time.
    std::size_t slot = 0;
    std::size_t queueSlot = 0;
    std::size_t attachedSlot = 0;
};

struct alignas(64) BodyEntry {
    // Line 0 (as on ColliderEntry).
    std::uint64_t id = 0;
    Rigidbody* rigidbody = nullptr;
    const Transform* transform = nullptr;
    std::uint64_t poseStamp = 0;
    const detail::LifeBlock* life = nullptr;
    std::uint64_t syncedPass = 0;   // the last whole sync that placed it
    std::uint64_t movedAtStep = 0;  // parked: the steps done at its last move since
    bool shapeDirty = true;
    bool inWorld = false;  // set up for the world (see `added`)
    // In Bullet's world: all but a kinematic body without solid colliders,
    // which can touch nothing and be hit by nothing, so it is kept out of
    // the broad phase.
    bool added = false;
    bool kinematic = false;
    bool queued = false;  // as on ColliderEntry
    // Out of Bullet's world (set up but not `added`), a body's Bullet object
    // is read only once it joins or changes: until then its poses wait here,
    // so the syncs and steps over a thousand traffic cars never touch it. It
    // joins with the pose at the last step's end as the one its first
    // velocity is measured from, as if each step had kept it.
    bool parked = false;
    bool parkedMoved = false;  // lastPose is newer than the Bullet object's

    // Lines 1 and 2.
    btTransform lastPose = btTransform::getIdentity();
    btTransform stepPose = btTransform::getIdentity();  // see Unpark

    // Line 3 and on.
    Ref<Rigidbody> ref;
    ObjectOwner owner;
    float mass = 0.0f;
    std::uint64_t parkedAtStep = 0;  // the steps done when it was parked
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCompoundShape> compound;
    std::vector<ColliderEntry*> children;  // in the compound's order
    // Every collider resolved to it, solid or trigger, in no order.
    std::vector<ColliderEntry*> attached;
    Vector3 lastVelocity;  // as last given to or read from Bullet
    Vector3 lastAngularVelocity;
    std::size_t slot = 0;       // as on ColliderEntry
    std::size_t queueSlot = 0;  // as on ColliderEntry

    bool dynamic() const { return inWorld && !kinematic; }
};

// Whether the entry's component is still there.
template <class Entry>
bool Alive(const Entry& e) {
    return e.life && e.life->object;
}

inline bool OwnerIsTrigger(const ObjectOwner* o) {
    return o && o->collider && o->collider->trigger;
}
inline bool OwnerIsDynamic(const ObjectOwner* o) {
    if (!o) return false;
    if (o->body) return !o->body->kinematic;
    return false;
}
inline BodyEntry* OwnerBody(const ObjectOwner* o) {
    if (!o) return nullptr;
    return o->body ? o->body : (o->collider ? o->collider->body : nullptr);
}

// Pairs that can matter: a trigger's overlaps, and solid contacts that move
// a dynamic body. Parts of one body never meet.
struct PairFilter final : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
};

// The collider a Bullet object and child index stand for.
inline ColliderEntry* ColliderOf(const btCollisionObject* object, int index) {
    const auto* owner = static_cast<const ObjectOwner*>(object->getUserPointer());
    if (!owner) return nullptr;
    if (owner->collider) return owner->collider;
    if (!owner->body) return nullptr;
    const auto& children = owner->body->children;
    if (index >= 0 && index < static_cast<int>(children.size())) return children[index];
    return children.size() == 1 ? children.front() : nullptr;
}

struct PairKey {
    std::uint64_t low;
    std::uint64_t high;
    bool trigger;
    auto operator<=>(const PairKey&) const = default;
};

// The same pair keyed by its higher id first: the pairs a collider is the
// higher of lie together, as those it is the lower of do in the pair map.
inline PairKey ByHigh(const PairKey& k) {
    return {k.high, k.low, k.trigger};
}

// Entries in the order they joined (the sync's merge of bodies and
// colliders relies on it). A removal leaves a hole, closed up in one pass
// once holes outnumber entries: constant time a removal, amortised.
template <class Entry>
class EntryList {
public:
    Entry& Add(std::unique_ptr<Entry> entry) {
        entry->slot = m_items.size();
        m_items.push_back(std::move(entry));
        return *m_items.back();
    }
    // Frees the entry.
    void Remove(Entry& entry) {
        m_items[entry.slot].reset();
        if (++m_holes * 2 > m_items.size()) Compact();
    }
    void Clear() {
        m_items.clear();
        m_holes = 0;
    }
    std::size_t Count() const { return m_items.size() - m_holes; }
    // Slots to walk, holes included; a hole reads as null.
    std::size_t Extent() const { return m_items.size(); }
    Entry* At(std::size_t i) const { return m_items[i].get(); }

    template <class F>
    void ForEach(F&& f) const {
        for (const auto& p : m_items)
            if (p) f(*p);
    }

private:
    void Compact() {
        std::erase_if(m_items, [](const auto& p) { return !p; });
        for (std::size_t i = 0; i < m_items.size(); ++i)
            m_items[i]->slot = i;
        m_holes = 0;
    }

    std::vector<std::unique_ptr<Entry>> m_items;
    std::size_t m_holes = 0;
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

}  // namespace Engine::detail

namespace Engine {

struct PhysicsWorld::Impl {
    using BodyEntry = detail::BodyEntry;
    using ColliderEntry = detail::ColliderEntry;

    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    detail::DynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    detail::PairFilter filter;

    std::uint64_t nextId = 1;
    detail::EntryList<ColliderEntry> colliders;
    std::unordered_map<const PhysicsCollider*, ColliderEntry*> colliderIndex;
    detail::EntryList<BodyEntry> bodies;
    std::unordered_map<const Rigidbody*, BodyEntry*> bodyIndex;
    std::map<detail::PairKey, detail::PairState> pairs;
    // Every key of `pairs`, by its higher id (ByHigh): with the pair map's
    // own order, a leaving collider finds its pairs without a walk over all.
    std::set<detail::PairKey> pairsByHigh;
    std::deque<detail::ContactEvent> events;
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

    Impl();
    ~Impl();
    void Clear();

    void Queue(ColliderEntry& e) {
        if (e.queued) return;
        e.queued = true;
        e.queueSlot = queuedColliders.size();
        queuedColliders.push_back(&e);
    }
    void Queue(BodyEntry& b) {
        if (b.queued) return;
        b.queued = true;
        b.queueSlot = queuedBodies.size();
        queuedBodies.push_back(&b);
    }
    // Leaves a hole in the queue (the sync skips it).
    template <class Entry>
    static void Unqueue(std::vector<Entry*>& queue, Entry& e) {
        if (!e.queued) return;
        if (e.queueSlot < queue.size() && queue[e.queueSlot] == &e)
            queue[e.queueSlot] = nullptr;
        else
            std::replace(queue.begin(), queue.end(), &e, static_cast<Entry*>(nullptr));
        e.queued = false;
    }
    void Unplace(const Transform* t, ColliderEntry* c, BodyEntry* b) {
        auto it = placed.find(t);
        if (it == placed.end()) return;
        if (c) std::erase(it->second.colliders, c);
        if (b && it->second.body == b) it->second.body = nullptr;
        if (!it->second.body && it->second.colliders.empty()) placed.erase(it);
    }

    // Membership (PhysicsWorld.cpp).
    BodyEntry* BodyFor(const PhysicsCollider& c) const;
    void Resolve(ColliderEntry& e);
    void SetBody(ColliderEntry& e, BodyEntry* body);
    // The colliders on the transform and below it.
    void ResolveBelow(const Transform& t);
    // Takes the collider out of Bullet (it is placed again at the next sync).
    void Detach(ColliderEntry& e);
    void RemoveCollider(const PhysicsCollider& c);
    void RemoveBody(const Rigidbody& rb);

    // Sync (PhysicsWorldSync.cpp): bodies and colliders follow their components, and after a
    // step the dynamic bodies' poses and velocities go back to them.
    void Sync();
    void SyncAll();
    bool SyncMoved();
    void QueueBelow(const Transform& t);
    void Synced(bool quiet);
    // `settingsKept`: no setting of any collider or body was edited since
    // the last sync, so only poses (and membership) can differ from it.
    void SyncBody(BodyEntry& b, bool settingsKept);
    void SyncCollider(ColliderEntry& e, bool settingsKept);
    void Park(BodyEntry& b);
    void Unpark(BodyEntry& b);
    void RebuildCompound(BodyEntry& b);
    void WriteBack();

    // Contacts (PhysicsWorldContacts.cpp): what began and ended touching, told to the objects.
    std::map<detail::PairKey, detail::PairState> Touching();
    void Report();
    void EndPairsOf(std::uint64_t id);
    void Dispatch();
};

}  // namespace Engine
