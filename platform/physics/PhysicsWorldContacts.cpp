/*
 * Turns Bullet's contact manifolds into enter and exit events. After a step, Report compares the
 * pairs touching now with those kept from before, queues the differences and has Dispatch tell
 * both sides. Removing a collider takes a shorter way: EndPairsOf queues exits for its pairs at
 * once. Both share `pairs`, its mirror `pairsByHigh` and the event queue, and the two pair
 * containers must change together, or a removal would miss pairs.
 */
#include "platform/physics/PhysicsWorldImpl.h"

#include "platform/engine/Contacts.h"

#include <algorithm>
#include <utility>
#include <vector>

// What began and ended touching in a step's narrow phase, told to both sides.

namespace Engine {

namespace detail {

bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    const auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
    const auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
    const auto* oa = static_cast<const ObjectOwner*>(a->getUserPointer());
    const auto* ob = static_cast<const ObjectOwner*>(b->getUserPointer());
    if (!oa || !ob) return true;  // a query's own object
    const BodyEntry* ba = OwnerBody(oa);
    // Colliders of one body move as one and never collide with each other.
    if (ba && ba == OwnerBody(ob)) return false;
    // Two solid colliders with no dynamic side are dropped here; a trigger on either side keeps
    // the pair.
    return OwnerIsTrigger(oa) || OwnerIsTrigger(ob) || OwnerIsDynamic(oa) || OwnerIsDynamic(ob);
}

}  // namespace detail

using namespace detail;

namespace {

// A snapshot with refs in place of entry pointers, so an exit can still be told after the entry is
// removed. The entry's collider must be alive here.
Party PartyOf(const ColliderEntry& e) {
    Party p;
    p.collider = e.ref;
    p.object = Ref<GameObject>(&e.collider->gameObject());
    if (e.body) {
        GameObject& g = e.body->rigidbody->gameObject();
        // Left empty when the body sits on the collider's own object, which would otherwise be
        // told twice.
        if (&g != &e.collider->gameObject()) p.bodyObject = Ref<GameObject>(&g);
        p.velocity = e.body->rigidbody->velocity();
    }
    return p;
}

// Tells one side of a pair. Stored normals and impulse are those of the lower id, so the higher
// side gets them negated. Velocity is relative to the receiver: 10 against 4 along an axis reads 6
// on one side and -6 on the other.
void Tell(const Party& self, const Party& other, const ContactEvent& e, bool selfIsLow) {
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
        // Checked again for each receiver, since the first one's callback may destroy the second
        // or the other collider.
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

}  // namespace

std::map<PairKey, PairState> PhysicsWorld::Impl::Touching() {
    std::map<PairKey, PairState> now;
    const int manifolds = dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        for (int j = 0; j < m->getNumContacts(); ++j) {
            const btManifoldPoint& p = m->getContactPoint(j);
            // Bullet also keeps points that are still slightly apart; beyond the slop they do not
            // count as touching.
            if (p.getDistance() > TOUCH_SLOP) continue;
            // Looked up for each point and not each manifold, as one body may carry several
            // colliders.
            ColliderEntry* a = ColliderOf(m->getBody0(), p.m_index0);
            ColliderEntry* b = ColliderOf(m->getBody1(), p.m_index1);
            if (!a || !b || a == b || !a->ref || !b->ref) continue;
            if (a->body && a->body == b->body) continue;
            const bool trigger = a->trigger || b->trigger;
            const bool aLow = a->id < b->id;
            // Ids 7 and 3 give (3, 7) whichever side Bullet puts first. The trigger flag is part
            // of the key, so flipping the switch during a touch ends one pair and begins another.
            const PairKey key{aLow ? a->id : b->id, aLow ? b->id : a->id, trigger};
            auto [it, fresh] = now.try_emplace(key);
            PairState& s = it->second;
            // Later points of the same pair add to its contacts and impulse but keep the first
            // snapshot.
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

void PhysicsWorld::Impl::Report() {
    std::map<PairKey, PairState> now = Touching();
    for (auto& [key, state] : pairs) {
        if (now.count(key)) continue;
        // Moving the state out is fine, as `pairs` is replaced below; the key stays intact for the
        // mirror.
        events.push_back({false, key.trigger, std::move(state)});
        pairsByHigh.erase(ByHigh(key));
    }
    for (auto& [key, state] : now) {
        if (pairs.count(key)) continue;
        // Copied and not moved, since `now` becomes the kept map. Exits are queued before enters,
        // and a pair in both maps only has its state refreshed.
        events.push_back({true, key.trigger, state});
        pairsByHigh.insert(ByHigh(key));
    }
    pairs = std::move(now);
    Dispatch();
}

// The pairs with `id` at either end: those it is the lower of lie together
// in the pair map, those it is the higher of in pairsByHigh. Their exits go
// in the pair map's order.
void PhysicsWorld::Impl::EndPairsOf(std::uint64_t id) {
    std::vector<PairKey> ended;
    // ByHigh swaps the two ids, so `low` here holds the pair's higher id. The bound is the
    // smallest key that can start with `id`.
    for (auto it = pairsByHigh.lower_bound({id, 0, false});
         it != pairsByHigh.end() && it->low == id;) {
        // Swapping a second time gives back the key used in `pairs`.
        ended.push_back(ByHigh(*it));
        it = pairsByHigh.erase(it);
    }
    for (auto it = pairs.lower_bound({id, 0, false}); it != pairs.end() && it->first.low == id;
         ++it) {
        ended.push_back(it->first);
        pairsByHigh.erase(ByHigh(it->first));
    }
    std::sort(ended.begin(), ended.end());
    for (const PairKey& key : ended) {
        auto it = pairs.find(key);
        if (it == pairs.end()) continue;
        // Out of the map before any callback runs, so the next Report cannot send this exit again.
        events.push_back({false, key.trigger, std::move(it->second)});
        pairs.erase(it);
    }
    Dispatch();
}

// Callbacks may enable, disable or destroy colliders: what they end joins
// the queue, and the outermost call delivers everything in order.
void PhysicsWorld::Impl::Dispatch() {
    // A nested call leaves its events to the loop already running.
    if (dispatching) return;
    dispatching = true;
    while (!events.empty()) {
        // Taken off the queue first, because callbacks may add to it while this event is told.
        const ContactEvent e = std::move(events.front());
        events.pop_front();
        Tell(e.pair.low, e.pair.high, e, true);
        Tell(e.pair.high, e.pair.low, e, false);
    }
    dispatching = false;
}

}  // namespace Engine
