#include "platform/physics/PhysicsWorld.h"

#include "platform/engine/Runtime.h"
#include "platform/engine/Time.h"
#include "platform/physics/PhysicsWorldImpl.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Engine {

using namespace detail;

namespace {

PhysicsWorld* s_instance = nullptr;

// How far ahead of a moving object the broad phase's boxes reach, in half
// sizes of the object.
constexpr btScalar BROADPHASE_PREDICTION = 1.0f;

}  // namespace

PhysicsWorld::Impl::Impl() {
    world.getPairCache()->setOverlapFilterCallback(&filter);
    // A moving object's box in the broad phase's tree reaches a half size
    // ahead along its motion, so a car moving less than that a step keeps
    // its tree leaf for several steps instead of a re-insert every step.
    // Only which pairs are looked at changes, never what touches.
    broadphase.setVelocityPrediction(BROADPHASE_PREDICTION);
    world.setGravity(btVector3(0, PhysicsWorld::DEFAULT_GRAVITY_Y, 0));
}

PhysicsWorld::Impl::~Impl() {
    Clear();
}

void PhysicsWorld::Impl::Clear() {
    colliders.ForEach([this](ColliderEntry& c) {
        if (c.inWorld) world.removeCollisionObject(c.object.get());
    });
    bodies.ForEach([this](BodyEntry& b) {
        if (b.added) world.removeRigidBody(b.body.get());
    });
    colliders.ForEach([](ColliderEntry& c) {
        if (c.collider && c.ref) PhysicsWorld::SetAttached(*c.collider, nullptr);
    });
    colliders.Clear();
    colliderIndex.clear();
    bodies.Clear();
    bodyIndex.clear();
    pairs.clear();
    pairsByHigh.clear();
    events.clear();
    placed.clear();
    queuedBodies.clear();
    queuedColliders.clear();
    onlyPoses = false;
}

BodyEntry* PhysicsWorld::Impl::BodyFor(const PhysicsCollider& c) const {
    for (const Transform* t = &c.transform(); t; t = t->parent()) {
        if (auto* rb = t->gameObject().GetComponent<Rigidbody>()) {
            auto it = bodyIndex.find(rb);
            if (it != bodyIndex.end()) return it->second;
        }
    }
    return nullptr;
}

void PhysicsWorld::Impl::Resolve(ColliderEntry& e) {
    BodyEntry* body = BodyFor(*e.collider);
    if (body == e.body) return;
    Detach(e);
    SetBody(e, body);
    PhysicsWorld::SetAttached(*e.collider, body ? body->rigidbody : nullptr);
}

void PhysicsWorld::Impl::SetBody(ColliderEntry& e, BodyEntry* body) {
    if (e.body) {
        auto& list = e.body->attached;
        ColliderEntry* last = list.back();
        list[e.attachedSlot] = last;
        last->attachedSlot = e.attachedSlot;
        list.pop_back();
    }
    e.body = body;
    if (body) {
        e.attachedSlot = body->attached.size();
        body->attached.push_back(&e);
    }
}

// Only colliders on or below a transform can have a body there.
void PhysicsWorld::Impl::ResolveBelow(const Transform& t) {
    if (auto it = placed.find(&t); it != placed.end()) {
        // A copy: resolving never places or unplaces, but keep the walk safe.
        const std::vector<ColliderEntry*> here = it->second.colliders;
        for (ColliderEntry* c : here)
            if (c->ref) Resolve(*c);
    }
    for (int i = 0; i < t.childCount(); ++i)
        ResolveBelow(*t.GetChild(i));
}

void PhysicsWorld::Impl::Detach(ColliderEntry& e) {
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

void PhysicsWorld::Impl::RemoveCollider(const PhysicsCollider& c) {
    auto it = colliderIndex.find(&c);
    if (it == colliderIndex.end()) return;
    ColliderEntry* e = it->second;
    EndPairsOf(e->id);
    Detach(*e);
    SetBody(*e, nullptr);
    colliderIndex.erase(it);
    Unqueue(queuedColliders, *e);
    Unplace(e->transform, e, nullptr);
    colliders.Remove(*e);
}

void PhysicsWorld::Impl::RemoveBody(const Rigidbody& rb) {
    auto it = bodyIndex.find(&rb);
    if (it == bodyIndex.end()) return;
    BodyEntry* b = it->second;
    // In the order they joined, as a walk over every collider took them.
    std::vector<ColliderEntry*> orphans = b->attached;
    std::sort(orphans.begin(), orphans.end(),
              [](const ColliderEntry* x, const ColliderEntry* y) { return x->id < y->id; });
    for (ColliderEntry* c : orphans) {
        Detach(*c);
        SetBody(*c, nullptr);
        if (c->ref) PhysicsWorld::SetAttached(*c->collider, nullptr);
    }
    if (b->added) world.removeRigidBody(b->body.get());
    bodyIndex.erase(it);
    Unqueue(queuedBodies, *b);
    Unplace(b->transform, nullptr, b);
    onlyPoses = false;
    bodies.Remove(*b);
    // They may fall to a body further up; no other collider had this one.
    for (ColliderEntry* c : orphans)
        if (c->ref) Resolve(*c);
}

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
    e->life = Object::LifeOf(&collider);
    e->id = w.nextId++;
    e->owner.collider = e.get();
    w.colliderIndex.emplace(&collider, e.get());
    w.placed[e->transform].colliders.push_back(e.get());
    ColliderEntry& entry = w.colliders.Add(std::move(e));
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
    b->life = Object::LifeOf(&body);
    b->id = w.nextId++;
    b->owner.body = b.get();
    w.bodyIndex.emplace(&body, b.get());
    w.placed[b->transform].body = b.get();
    const Transform& t = *b->transform;
    w.bodies.Add(std::move(b));
    w.compoundsDirty = true;  // a new body's compound is made at the next sync
    w.onlyPoses = false;      // colliders below may belong to it now
    w.ResolveBelow(t);
}

void PhysicsWorld::Remove(Rigidbody& body) {
    m_impl->RemoveBody(body);
}

void PhysicsWorld::HierarchyChanged(const Transform& moved) {
    m_impl->onlyPoses = false;
    m_impl->ResolveBelow(moved);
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
    return m_impl->colliders.Count();
}

std::size_t PhysicsWorld::bodyCount() const {
    return m_impl->bodies.Count();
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

}  // namespace Engine
