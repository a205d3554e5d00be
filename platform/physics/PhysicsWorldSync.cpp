#include "platform/physics/PhysicsWorldImpl.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

// The sync before every step and cast (components to Bullet), and the write-back after a step.

namespace Engine {

using namespace detail;

namespace {

// Nothing left to look at every sync, once this one is done.
bool Quiet(const BodyEntry& b) {
    return b.kinematic;
}
bool Quiet(const ColliderEntry& c) {
    return c.shape && !c.meshShape;
}

// The entries lie scattered on the heap, each with its component and
// transform elsewhere again: asks for an entry a few turns ahead of the
// walk, and for its component and transform a few turns after that, so
// a walk over a thousand cars does not wait on memory at every one.
template <class Entry>
void PrefetchAhead(const EntryList<Entry>& list, std::size_t i) {
    constexpr std::size_t ENTRY_AHEAD = 8, PARTS_AHEAD = 4;
    if (i + ENTRY_AHEAD < list.Extent()) {
        if (const char* e = reinterpret_cast<const char*>(list.At(i + ENTRY_AHEAD))) {
            __builtin_prefetch(e);
            __builtin_prefetch(e + 64);
        }
    }
    if (i + PARTS_AHEAD < list.Extent()) {
        if (const Entry* e = list.At(i + PARTS_AHEAD)) {
            __builtin_prefetch(e->transform);
            __builtin_prefetch(e->life);
            if constexpr (std::is_same_v<Entry, BodyEntry>) {
                __builtin_prefetch(e->rigidbody);
            } else {
                __builtin_prefetch(e->collider);
                // Its own Bullet object and shape, and then its broad-phase box.
                __builtin_prefetch(e->object.get());
                __builtin_prefetch(e->shape.get());
            }
        }
    }
    if constexpr (std::is_same_v<Entry, ColliderEntry>) {
        constexpr std::size_t PROXY_AHEAD = 2;
        if (i + PROXY_AHEAD < list.Extent()) {
            const Entry* e = list.At(i + PROXY_AHEAD);
            if (e && e->inWorld && e->object) __builtin_prefetch(e->object->getBroadphaseHandle());
        }
    }
}

}  // namespace

void PhysicsWorld::Impl::SyncBody(BodyEntry& b, bool settingsKept) {
    Rigidbody& rb = *b.rigidbody;
    bool kinematic = b.kinematic;
    float mass = b.mass;
    if (!settingsKept || !b.inWorld) {
        kinematic = rb.isKinematic();
        mass = kinematic ? 0.0f : rb.mass();
    }
    if (!b.inWorld && !b.body) {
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
        int flags = b.body->getCollisionFlags() &
                    ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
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
    b.body->setDamping(std::clamp(rb.drag(), 0.0f, 1.0f), std::clamp(rb.angularDrag(), 0.0f, 1.0f));
    b.body->setGravity(rb.useGravity() ? ToBt(PhysicsWorld::Existing()->gravity())
                                       : btVector3(0, 0, 0));
    if (!(rb.velocity() == b.lastVelocity) || !(rb.angularVelocity() == b.lastAngularVelocity)) {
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

void PhysicsWorld::Impl::SyncCollider(ColliderEntry& e, bool settingsKept) {
    const Transform& t = *e.transform;
    const std::uint64_t stamp = t.changeStamp();
    // With no setting edited since the last sync, the shape and the trigger
    // switch are as built, and the collider itself need not be read.
    const bool asBuilt = settingsKept && e.shape && !e.meshShape;
    ColliderShape wanted;
    bool trigger = e.trigger;
    bool sameShape = asBuilt;
    if (!asBuilt) {
        wanted = e.collider->shape();
        trigger = e.collider->isTrigger();
        sameShape = e.shape && wanted == e.built;
    }
    const bool asChild = e.body && !trigger;
    // Unmoved and unchanged, it is placed as it was. A child's pose is in
    // its body's frame, and the body's transform is this one or above it.
    if (stamp == e.poseStamp && sameShape && trigger == e.trigger && asChild == e.asChild &&
        (asChild || e.inWorld))
        return;
    const Vector3 scale = AbsScale(t);
    if (!sameShape || !(scale == e.builtScale)) {
        if (sameShape) wanted = e.built;  // the same shape at another scale
        Detach(e);
        e.object.reset();
        e.shape = BuildShape(wanted, scale);
        e.built = wanted;
        e.builtScale = scale;
        e.builtCenter = wanted.center;
        e.meshShape = wanted.kind == ColliderShape::Kind::ConvexMesh;
    } else if (trigger != e.trigger || asChild != e.asChild) {
        Detach(e);
    }
    e.trigger = trigger;
    if (!e.shape) return;
    const btTransform pose = ShapePose(e.builtCenter, t.position(), t.rotation(), scale);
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
        flags |=
            e.body ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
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
void PhysicsWorld::Impl::Park(BodyEntry& b) {
    b.parked = true;
    b.parkedMoved = false;
    b.parkedAtStep = b.movedAtStep = stepsDone;
    b.stepPose = b.body->getWorldTransform();
}

// Gives a parked body's Bullet object what each sync and step would have:
// its latest pose, and as the step's kept pose the one it had when the
// last step ended (stepPose while unmoved or moved since that step).
void PhysicsWorld::Impl::Unpark(BodyEntry& b) {
    if (!b.parked) return;
    if (stepsDone != b.parkedAtStep) {
        const bool movedSince = b.movedAtStep == stepsDone && b.parkedMoved;
        b.body->setInterpolationWorldTransform(movedSince || !b.parkedMoved ? b.stepPose
                                                                            : b.lastPose);
    }
    if (b.parkedMoved) b.body->setWorldTransform(b.lastPose);
    b.parked = false;
}

void PhysicsWorld::Impl::RebuildCompound(BodyEntry& b) {
    Unpark(b);
    // Keep the compound in the colliders' order, so hits and contacts are deterministic.
    std::sort(b.children.begin(), b.children.end(),
              [](const ColliderEntry* x, const ColliderEntry* y) { return x->id < y->id; });
    if (b.added) world.removeRigidBody(b.body.get());
    b.added = false;
    auto compound = std::make_unique<btCompoundShape>(false, static_cast<int>(b.children.size()));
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

void PhysicsWorld::Impl::Sync() {
    if (!SyncMoved()) SyncAll();
}

// One walk over bodies and colliders together, in the order they joined
// (both lists are in that order): a car's body and its colliders sit on
// one transform, read once while it is in the cache, not once per list.
// A solid collider is placed in its body's frame, so its body goes first.
void PhysicsWorld::Impl::SyncAll() {
    bool quiet = true;
    const bool settingsKept = editsSeen == Collider::edits();
    const std::uint64_t pass = ++syncPasses;
    const auto syncBody = [&](BodyEntry& b) {
        if (b.syncedPass == pass) return;
        b.syncedPass = pass;
        if (!Alive(b)) return;
        SyncBody(b, settingsKept);
        quiet = quiet && Quiet(b);
    };
    // Holes (removed entries) are skipped on both sides.
    const std::size_t bodySlots = bodies.Extent(), colliderSlots = colliders.Extent();
    std::size_t i = 0, j = 0;
    for (;;) {
        while (i < bodySlots && !bodies.At(i))
            ++i;
        while (j < colliderSlots && !colliders.At(j))
            ++j;
        if (i == bodySlots && j == colliderSlots) break;
        if (j == colliderSlots || (i < bodySlots && bodies.At(i)->id < colliders.At(j)->id)) {
            PrefetchAhead(bodies, i);
            syncBody(*bodies.At(i++));
            continue;
        }
        PrefetchAhead(colliders, j);
        ColliderEntry& c = *colliders.At(j++);
        if (!Alive(c)) continue;
        if (c.body) syncBody(*c.body);
        SyncCollider(c, settingsKept);
        quiet = quiet && Quiet(c);
    }
    Synced(quiet);
}

// Looks only at what joined, and at what sits on or below a transform
// changed since the last sync; false when that would not be enough.
bool PhysicsWorld::Impl::SyncMoved() {
    if (!onlyPoses || editsSeen != Collider::edits()) return false;
    const std::vector<Transform*>& moved = Transform::changedSinceTake();
    // Each moved one costs a look-up or two in scattered memory: past a
    // quarter of the entries, one walk over them all in order reads less
    // (a step after every car has moved).
    if (moved.size() * 4 > bodies.Count() + colliders.Count()) return false;
    for (const Transform* t : moved)
        if (t) QueueBelow(*t);
    // In the order they joined, as a whole walk takes them; without the
    // holes of those removed since they were queued.
    std::erase(queuedBodies, nullptr);
    std::erase(queuedColliders, nullptr);
    std::sort(queuedBodies.begin(), queuedBodies.end(),
              [](const BodyEntry* x, const BodyEntry* y) { return x->id < y->id; });
    std::sort(queuedColliders.begin(), queuedColliders.end(),
              [](const ColliderEntry* x, const ColliderEntry* y) { return x->id < y->id; });
    bool quiet = true;
    // Bodies first: a solid collider is placed in its body's frame.
    // Only poses moved since the last sync (see above).
    for (BodyEntry* b : queuedBodies) {
        if (!b || !Alive(*b)) continue;
        SyncBody(*b, true);
        quiet = quiet && Quiet(*b);
    }
    for (ColliderEntry* c : queuedColliders) {
        if (!c || !Alive(*c)) continue;
        SyncCollider(*c, true);
        quiet = quiet && Quiet(*c);
    }
    Synced(quiet);
    return true;
}

void PhysicsWorld::Impl::QueueBelow(const Transform& t) {
    if (auto it = placed.find(&t); it != placed.end()) {
        if (it->second.body) Queue(*it->second.body);
        for (ColliderEntry* c : it->second.colliders)
            Queue(*c);
    }
    for (int i = 0; i < t.childCount(); ++i)
        QueueBelow(*t.GetChild(i));
}

void PhysicsWorld::Impl::Synced(bool quiet) {
    for (BodyEntry* b : queuedBodies)
        if (b) b->queued = false;
    for (ColliderEntry* c : queuedColliders)
        if (c) c->queued = false;
    queuedBodies.clear();
    queuedColliders.clear();
    if (compoundsDirty) {
        compoundsDirty = false;
        bodies.ForEach([this](BodyEntry& b) {
            if (b.shapeDirty && Alive(b)) RebuildCompound(b);
        });
    }
    Transform::TakeChanged();
    editsSeen = Collider::edits();
    onlyPoses = quiet;
}

void PhysicsWorld::Impl::WriteBack() {
    ++stepsDone;
    // Only poses moved since the last sync: every body is kinematic, and
    // the step moved none of them.
    if (onlyPoses) return;
    bodies.ForEach([](BodyEntry& b) {
        if (!b.dynamic() || !Alive(b)) return;
        Rigidbody& rb = *b.rigidbody;
        const btTransform& pose = b.body->getWorldTransform();
        Transform& t = rb.transform();
        t.SetPositionAndRotation(FromBt(pose.getOrigin()), FromBt(pose.getRotation()));
        // As the transform holds it, so that only the game's own moves count as teleports.
        b.lastPose = ObjectPose(t);
        rb.SetVelocity(FromBt(b.body->getLinearVelocity()));
        rb.SetAngularVelocity(FromBt(b.body->getAngularVelocity()));
        b.lastVelocity = rb.velocity();
        b.lastAngularVelocity = rb.angularVelocity();
        PhysicsWorld::SetSleeping(rb, b.body->getActivationState() == ISLAND_SLEEPING);
    });
}

}  // namespace Engine
