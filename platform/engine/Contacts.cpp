/*
 * Delivers one trigger or collision event to the components of one object. Each entry point pairs
 * an event name with a lambda that calls the matching component method, and Send does the
 * filtering and looping for them all. Only the receiver is told, so informing both sides of a
 * contact takes two calls with the roles swapped.
 */
#include "platform/engine/Contacts.h"

#include "platform/engine/Collider.h"
#include "platform/engine/Collider2D.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"

#include <vector>

namespace Engine {

namespace {

template <class F>
void Send(GameObject& receiver, const char* what, F&& f) {
    // An inactive or dead receiver drops the event; nothing is queued for later.
    if (!receiver.IsAlive() || !receiver.activeInHierarchy()) return;
    detail::World& world = detail::World::Get();
    detail::World::Scope scope;
    // Callbacks may add or remove components, so the list is copied before the first one runs.
    // With A, B and C attached, if A destroys B and adds D, the event still reaches C but not D.
    std::vector<Component*> components;
    for (std::size_t i = 0; i < receiver.componentCount(); ++i)
        components.push_back(receiver.GetComponentAt(i));
    for (Component* c : components) {
        // Checked just before each call, because an earlier callback may have destroyed or
        // disabled this component.
        if (!c->IsAlive() || !c->isActiveAndEnabled()) continue;
        world.Call(*c, what, [&] { f(*c); });
    }
}

}  // namespace

void Contacts::TriggerEnter(GameObject& receiver, Collider& other) {
    Send(receiver, "OnTriggerEnter", [&other](Component& c) { c.OnTriggerEnter(other); });
}
void Contacts::TriggerStay(GameObject& receiver, Collider& other) {
    Send(receiver, "OnTriggerStay", [&other](Component& c) { c.OnTriggerStay(other); });
}
void Contacts::TriggerExit(GameObject& receiver, Collider& other) {
    Send(receiver, "OnTriggerExit", [&other](Component& c) { c.OnTriggerExit(other); });
}
void Contacts::CollisionEnter(GameObject& receiver, const Collision& collision) {
    Send(receiver, "OnCollisionEnter",
         [&collision](Component& c) { c.OnCollisionEnter(collision); });
}
void Contacts::CollisionStay(GameObject& receiver, const Collision& collision) {
    Send(receiver, "OnCollisionStay", [&collision](Component& c) { c.OnCollisionStay(collision); });
}
void Contacts::CollisionExit(GameObject& receiver, const Collision& collision) {
    Send(receiver, "OnCollisionExit", [&collision](Component& c) { c.OnCollisionExit(collision); });
}

void Contacts::TriggerEnter2D(GameObject& receiver, Collider2D& other) {
    Send(receiver, "OnTriggerEnter2D", [&other](Component& c) { c.OnTriggerEnter2D(other); });
}
void Contacts::TriggerStay2D(GameObject& receiver, Collider2D& other) {
    Send(receiver, "OnTriggerStay2D", [&other](Component& c) { c.OnTriggerStay2D(other); });
}
void Contacts::TriggerExit2D(GameObject& receiver, Collider2D& other) {
    Send(receiver, "OnTriggerExit2D", [&other](Component& c) { c.OnTriggerExit2D(other); });
}

}  // namespace Engine
