/*
 * Owns the game objects and drives the life of their components: creation, enabling, first frame,
 * updates, notices and destruction. Changes to activity or parentage first update flags over a
 * subtree, then bring the components in line through RefreshComponent. Components that are due
 * updates sit in per-kind lists, where removal leaves a null hole that Compact closes later.
 * Destroyed things move to a graveyard and are freed when the outermost Scope ends, so pointers
 * held further up the call stack stay readable while callbacks run. Since a callback may destroy,
 * move or disable things, the state is tested again after it.
 */
#include "platform/engine/World.h"

#include "platform/device/Log.h"
#include "platform/engine/Time.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <typeinfo>

namespace Engine::detail {

namespace {

// Deliberately a plain pointer: static destruction never destroys the world
// (its components would outlive the statics their destructors use).
World* s_world = nullptr;
// Set together with the world; debug builds compare the calling thread with it.
std::thread::id s_mainThread;
// Kept per thread, and set for as long as a ConstructionScope is open.
thread_local GameObject* s_constructing = nullptr;

// Marks a list or notice pass walking the vectors, which must not be compacted meanwhile.
class Iterating {
public:
    // A count rather than a flag, so that a pass started from within another does not lift the
    // guard when it ends.
    explicit Iterating(int& count) : m_count(count) { ++m_count; }
    ~Iterating() { --m_count; }
    Iterating(const Iterating&) = delete;
    Iterating& operator=(const Iterating&) = delete;

private:
    int& m_count;
};

// Fewer holes than this are left for a later frame: compaction walks the whole vector.
bool WorthCompacting(std::size_t holes, std::size_t size) {
    // From 64 holes on the answer is yes; below that the holes must be at least a sixteenth of the
    // vector. In a vector of 80, 5 holes suffice (5 * 16 = 80) but 4 do not.
    return holes > 0 && (holes >= 64 || holes * 16 >= size);
}

std::string TypeName(const Component& c) {
    const char* mangled = typeid(c).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string out = status == 0 && demangled ? demangled : mangled;
    std::free(demangled);
    return out;
}

}  // namespace

const std::vector<Component*>& ComponentsInCreationOrder() {
    return World::Get().components();
}

// Remembering the previous owner lets scopes nest: when an object is built during the construction
// of another, the outer owner comes back afterwards.
ConstructionScope::ConstructionScope(GameObject* owner) : m_previous(s_constructing) {
    s_constructing = owner;
}
ConstructionScope::~ConstructionScope() {
    s_constructing = m_previous;
}
GameObject* ConstructionScope::Current() {
    return s_constructing;
}

void AssertMainThread(const char* what) {
#ifndef NDEBUG
    if (std::this_thread::get_id() == s_mainThread) return;
    Platform::Log::Error("engine", "{} used off the engine's main thread", what);
    std::fprintf(stderr, "engine: %s used off the engine's main thread\n", what);
    std::abort();
#else
    (void)what;
#endif
}

// The first call creates the world and makes its caller's thread the engine's main thread.
World& World::Get() {
    if (!s_world) {
        s_world = new World;
        s_mainThread = std::this_thread::get_id();
    }
#ifndef NDEBUG
    AssertMainThread("the engine");
#endif
    return *s_world;
}

void World::Shutdown() {
    if (!s_world) return;
    // A depth above zero means a Scope is still open on the stack, and its destructor will use the
    // world, so it cannot be deleted now.
    if (s_world->m_depth > 0) {
        Platform::Log::Error("engine",
                             "engine reset refused: called from inside an engine callback");
        return;
    }
    // Runs while s_world is still set, because the OnDisable and OnDestroy callbacks may call the
    // engine.
    s_world->DestroyAll();
    s_world->m_routines.StopAll();
    // The pointer is already null by the time the world's destructor runs.
    delete std::exchange(s_world, nullptr);
}

bool World::InCall() {
    return s_world && s_world->m_depth > 0;
}

World::World() = default;
World::~World() = default;

World::Scope::Scope() {
    ++World::Get().m_depth;
}
World::Scope::~Scope() {
    World& w = *s_world;
    // Only the outermost scope frees the dead; inner ones leave them for the callers that may
    // still hold pointers.
    if (--w.m_depth == 0) w.FlushGraveyard();
}

void World::FlushGraveyard() {
    // Destructors may add to the graveyard, so this repeats until all three lists stay empty.
    while (!m_deadComponents.empty() || !m_deadObjects.empty() || !m_deadAssets.empty()) {
        // Emptying local vectors keeps the ones being cleared apart from the members, to which a
        // destructor may be adding.
        auto components = std::move(m_deadComponents);
        auto objects = std::move(m_deadObjects);
        auto assets = std::move(m_deadAssets);
        m_deadComponents.clear();
        m_deadObjects.clear();
        m_deadAssets.clear();
        // Destructors may call back into the engine; they must not flush again.
        ++m_depth;
        // Components go before the objects they point to, so that pointer still leads to existing
        // memory in a component's destructor.
        components.clear();
        objects.clear();
        assets.clear();
        --m_depth;
    }
}

void World::ReportException(const Component* c, const char* what, const char* message) {
    // A component that is null or no longer alive cannot be asked for its name, so the message
    // then goes out without one.
    if (c && c->IsAlive()) {
        Platform::Log::Error("engine", "{} of {} on '{}' threw: {}", what, TypeName(*c), c->name(),
                             message);
    } else {
        Platform::Log::Error("engine", "{} threw: {}", what, message);
    }
}

GameObject* World::CreateObject(std::string name, GameObject* parent, int scene) {
    return CreateObject(std::move(name), parent, scene, &Transform::Make<Transform>);
}

GameObject* World::CreateObject(std::string name, GameObject* parent, int scene,
                                Transform::Maker maker) {
    Scope scope;
    // The subtree of a dying parent may already have been gathered for destruction, so a child
    // added now would be left behind with a pointer to a dead parent. It becomes a top-level
    // object instead.
    if (parent && (!parent->IsAlive() || parent->m_destroying)) {
        Platform::Log::Warning("engine", "object '{}' not put under '{}', which is being destroyed",
                               name, parent->m_name);
        parent = nullptr;
    }
    if (!maker) maker = &Transform::Make<Transform>;
    std::unique_ptr<GameObject> owned(
        new GameObject(std::move(name), parent ? parent->m_scene : scene, maker));
    GameObject* g = owned.get();
    // Knowing its own slot lets ForgetObject empty it without a search; Compact keeps the index up
    // to date.
    g->m_worldIndex = static_cast<std::int32_t>(m_objects.size());
    m_objects.push_back(std::move(owned));
    // Lets ParentChanged return at once while no custom transform and no listening component
    // exists. ForgetObject takes it back.
    if (typeid(g->m_transform) != typeid(Transform)) ++m_customTransforms;
    if (parent) {
        g->m_transform.m_parent = &parent->m_transform;
        parent->m_transform.m_children.push_back(&g->m_transform);
        g->m_activeInHierarchy = parent->m_activeInHierarchy;
        ChildrenChanged(parent->m_transform);
    }
    return g;
}

// Returns false when the component was destroyed during its own first callbacks, in which case the
// caller must not use it.
bool World::Attach(GameObject& owner, std::unique_ptr<Component> component,
                   std::uint8_t callbacks) {
    Scope scope;
    Component* c = component.get();
    c->m_gameObject = &owner;
    c->m_callbacks = callbacks;
    // These two counts are taken back in ForgetComponent while the component is still alive, so
    // both places must test the same bits.
    if (callbacks & CALLS_PARENT_CHANGED) ++m_parentListeners;
    if (callbacks & CALLS_CHILDREN_CHANGED) ++m_childrenListeners;
    c->m_worldIndex = static_cast<std::int32_t>(m_components.size());
    m_components.push_back(c);
    // The object owns the component; the world's own vector holds a bare pointer.
    owner.m_components.push_back(std::move(component));
    const Ref<Component> keep(c);
    // The flag is set directly because the component is in no list yet. Parked, it still gets
    // OnCreate and OnEnable below, but no first frame or updates.
    if (IsDoomed(owner)) c->m_parked = true;
    // On an inactive object nothing runs yet: OnCreate waits until the object first becomes
    // active.
    if (owner.m_activeInHierarchy && !owner.m_destroying) RefreshComponent(*c);
    return keep.Get() != nullptr;
}

void World::SetActive(GameObject& object, bool active) {
    if (object.m_activeSelf == active || !object.IsAlive()) return;
    Scope scope;
    object.m_activeSelf = active;
    // Under an inactive parent this finds no change, since the object's effective state stays off;
    // the new m_activeSelf counts once the parent is switched on.
    RefreshHierarchy(object);
}

void World::SetEnabled(Component& component, bool enabled) {
    if (component.m_enabled == enabled || !component.IsAlive()) return;
    Scope scope;
    component.m_enabled = enabled;
    RefreshComponent(component);
}

// Expects m_parent to be set to the new parent already. An object moved to the top level keeps the
// scene it had.
void World::HierarchyChanged(GameObject& object) {
    Scope scope;
    const Transform* parent = object.m_transform.m_parent;
    if (parent) SetSceneOfTree(object, parent->m_gameObject->m_scene);
    // Moved into or out of a tree that goes at the end of the frame.
    if (!m_destroyQueue.empty()) ParkTree(object, parent && IsDoomed(*parent->m_gameObject));
    RefreshHierarchy(object);
}

void World::Reparented(GameObject& object, Transform* previousParent) {
    Scope scope;
    HierarchyChanged(object);
    // The component callbacks run by HierarchyChanged may have destroyed the object.
    if (!object.IsAlive()) return;
    // Read only now, because those callbacks may also have moved the object again.
    Transform* parent = object.m_transform.m_parent;
    ParentChanged(object);
    // If a callback destroyed the previous parent, the open Scope still keeps its memory, and
    // ChildrenChanged skips the dead.
    if (previousParent) ChildrenChanged(*previousParent);
    // A parent that is both old and new hears of the change once.
    if (parent && parent != previousParent) ChildrenChanged(*parent);
}

// Copies the interested components first, because a notice may add or remove components on the
// object. A copied one is tested again right before its call, as an earlier notice may have
// destroyed it.
template <class F>
void World::NoticeTo(GameObject& g, std::uint8_t bit, const char* what, F&& notice) {
    std::vector<Component*> components;
    for (const auto& c : g.m_components) {
        if (c->m_callbacks & bit) components.push_back(c.get());
    }
    for (Component* c : components) {
        if (!c->IsAlive() || !c->m_created || c->m_destroying || c->m_gameObject != &g) continue;
        Call(*c, what, [c, &notice] { notice(*c); });
    }
}

void World::ParentChanged(GameObject& top) {
    if (m_parentListeners == 0 && m_customTransforms == 0) return;
    // The moved object and all below it, parents first.
    std::vector<GameObject*> tree{&top};
    // The vector grows while it is walked, so this goes by index; an iterator would break when
    // push_back reallocates. Level by level, parents land before their children.
    for (std::size_t i = 0; i < tree.size(); ++i) {
        for (Transform* child : tree[i]->m_transform.m_children) {
            if (child->m_gameObject->IsAlive()) tree.push_back(child->m_gameObject);
        }
    }
    for (GameObject* g : tree) {
        if (!g->IsAlive() || g->m_destroying) continue;
        // A transform is not a component, so its notice does not go through Call and is caught
        // here. The components are still told after it throws.
        try {
            g->m_transform.OnTransformParentChanged();
        } catch (const std::exception& e) {
            ReportException(nullptr, "OnTransformParentChanged of a transform", e.what());
        }
        NoticeTo(*g, CALLS_PARENT_CHANGED, "OnTransformParentChanged",
                 [](Component& c) { c.OnTransformParentChanged(); });
    }
}

void World::ChildrenChanged(Transform& parent) {
    GameObject& g = *parent.m_gameObject;
    if (!g.IsAlive() || g.m_destroying) return;
    // With no listening component and a plain Transform, whose own notice is empty, there is
    // nobody to tell.
    if (m_childrenListeners == 0 && typeid(parent) == typeid(Transform)) return;
    Scope scope;
    try {
        parent.OnTransformChildrenChanged();
    } catch (const std::exception& e) {
        ReportException(nullptr, "OnTransformChildrenChanged of a transform", e.what());
    }
    NoticeTo(g, CALLS_CHILDREN_CHANGED, "OnTransformChildrenChanged",
             [](Component& c) { c.OnTransformChildrenChanged(); });
}

// Updates the flags of the subtree and drops the list of changed objects, so no component hears of
// it. RefreshTree can later run the transitions for the objects that are active by then.
void World::SetActiveQuietly(GameObject& root, bool active) {
    root.m_activeSelf = active;
    std::vector<GameObject*> changed;
    CollectChanged(root, changed);
}

void World::CollectActive(GameObject& g, std::vector<GameObject*>& out) {
    if (!g.m_activeInHierarchy) return;  // nothing below runs either
    out.push_back(&g);
    for (Transform* child : g.m_transform.m_children)
        CollectActive(*child->m_gameObject, out);
}

void World::RefreshTree(GameObject& root) {
    if (!root.IsAlive() || root.m_destroying) return;
    Scope scope;
    std::vector<GameObject*> objects;
    // Collected before any callback runs, so the recursion through the child lists is not
    // disturbed by callbacks that change them.
    CollectActive(root, objects);
    RefreshObjects(objects);
}

void World::SetSceneOfTree(GameObject& root, int scene) {
    root.m_scene = scene;
    for (Transform* child : root.m_transform.m_children)
        SetSceneOfTree(*child->m_gameObject, scene);
}

void World::CollectChanged(GameObject& g, std::vector<GameObject*>& changed) {
    const Transform* parent = g.m_transform.m_parent;
    // An object is active in the hierarchy when it is switched on itself and so is its whole chain
    // of parents. Only the parent's flag is read, so it must be up to date first; hence it is
    // stored below before the children are visited.
    const bool now = (!parent || parent->m_gameObject->m_activeInHierarchy) && g.m_activeSelf;
    if (now == g.m_activeInHierarchy) return;  // nothing below changes either
    g.m_activeInHierarchy = now;
    changed.push_back(&g);
    for (Transform* child : g.m_transform.m_children)
        CollectChanged(*child->m_gameObject, changed);
}

void World::RefreshHierarchy(GameObject& top) {
    // Flags first, for the whole subtree, so callbacks see a consistent hierarchy;
    // then the component transitions, parents before children.
    std::vector<GameObject*> changed;
    CollectChanged(top, changed);
    RefreshObjects(changed);
}

void World::RefreshObjects(const std::vector<GameObject*>& objects) {
    std::vector<Component*> components;
    for (GameObject* g : objects) {
        if (!g->IsAlive()) continue;
        components.clear();
        // A copy, because OnCreate or OnEnable may attach components. Those are refreshed by
        // Attach itself.
        for (const auto& c : g->m_components)
            components.push_back(c.get());
        for (Component* c : components) {
            if (c->IsAlive() && c->m_gameObject == g) RefreshComponent(*c);
        }
    }
}

// Brings a component in line with its flags. OnCreate runs once, when its object is first active,
// even if the component itself is disabled; after that OnEnable and OnDisable follow the changes
// of the wanted state.
void World::RefreshComponent(Component& c) {
    GameObject& g = *c.m_gameObject;
    if (c.m_destroying || g.m_destroying) return;  // the destruction does its own transitions
    if (g.m_activeInHierarchy && !c.m_created) {
        // Set before the call, so a refresh from within OnCreate does not run it twice.
        c.m_created = true;
        Call(c, "OnCreate", [&c] { c.OnCreate(); });
        if (!c.IsAlive() || c.m_destroying) return;
    }
    // Worked out after OnCreate, which may have switched the component or its object off.
    const bool want = c.m_created && c.m_enabled && g.m_activeInHierarchy && !g.m_destroying;
    if (want && !c.m_live) {
        // Set before OnEnable, so that switching the component off in there takes the OnDisable
        // path. It is then no longer live, and the test below keeps it out of the lists.
        c.m_live = true;
        Call(c, "OnEnable", [&c] { c.OnEnable(); });
        if (c.IsAlive() && c.m_live) Enlist(c);
    } else if (!want && c.m_live) {
        // Routines stop first, so one started by switching it back on in OnDisable lives on.
        m_routines.StopAllOf(c);
        // A routine's destructor may have destroyed it, or switched it off or on again.
        if (!c.IsAlive() || !c.m_live) return;
        if (c.m_enabled && g.m_activeInHierarchy && !g.m_destroying && !c.m_destroying) return;
        // Cleared and delisted before the callback, so a component that switches itself back on in
        // OnDisable goes through OnEnable again.
        c.m_live = false;
        Delist(c);
        Call(c, "OnDisable", [&c] { c.OnDisable(); });
    } else if (!want) {
        m_routines.StopAllOf(c);  // e.g. started in OnCreate, then the object was switched off
    }
}

// An object is doomed when it or one above it is queued for destruction. The queue test spares the
// walk up the parents while nothing is waiting.
bool World::IsDoomed(const GameObject& g) const {
    if (m_destroyQueue.empty()) return false;
    for (const Transform* t = &g.m_transform; t; t = t->m_parent) {
        if (t->m_gameObject->m_destroyQueued) return true;
    }
    return false;
}

void World::ParkTree(GameObject& top, bool doomedAbove) {
    const bool doomed = doomedAbove || top.m_destroyQueued;
    // A component queued on its own stays parked even when its object moves to a tree that stays.
    for (const auto& c : top.m_components)
        Park(*c, doomed || c->m_destroyQueued);
    for (Transform* child : top.m_transform.m_children)
        ParkTree(*child->m_gameObject, doomed);
}

// Parking takes a component out of the update lists but leaves m_live as it is, so it hears no
// OnDisable until the destruction itself.
void World::Park(Component& c, bool parked) {
    if (c.m_parked == parked) return;
    c.m_parked = parked;
    if (parked) {
        Delist(c);
    } else if (c.m_live) {
        Enlist(c);  // moved out of a tree that goes: back in the lists (or first frames)
    }
}

void World::Enlist(Component& c) {
    if (c.m_parked) return;
    // A component that has not started waits in m_pendingStart instead, so OnFirstFrame comes
    // before its first update. The queued flag keeps it from being entered twice.
    if (!c.m_started) {
        if (!c.m_startQueued) {
            c.m_startQueued = true;
            m_pendingStart.emplace_back(&c);
        }
        return;
    }
    AddToLists(c);
}

void World::AddToLists(Component& c) {
    if (c.m_parked) return;
    // Bit k of m_callbacks stands for list k, and RunList picks the list by the value of
    // UpdateKind, so the two must keep the same order. With the lowest bits at 101, the component
    // joins lists 0 and 2.
    for (int k = 0; k < 3; ++k) {
        if (!(c.m_callbacks & (1u << k)) || c.m_listIndex[k] >= 0) continue;
        c.m_listIndex[k] = static_cast<std::int32_t>(m_lists[k].items.size());
        m_lists[k].items.push_back(&c);
    }
}

void World::Delist(Component& c) {
    for (int k = 0; k < 3; ++k) {
        if (c.m_listIndex[k] < 0) continue;
        // The slot is emptied, not erased, so a pass walking the list neither skips nor repeats
        // anything. The index of -1 makes a second call harmless.
        m_lists[k].items[static_cast<std::size_t>(c.m_listIndex[k])] = nullptr;
        ++m_lists[k].holes;
        c.m_listIndex[k] = -1;
    }
}

void World::ForgetComponent(Component& c) {
    Delist(c);
    // Expire below ends this state, so the counts drop once even if the component comes through
    // here again.
    if (c.IsAlive()) {
        if (c.m_callbacks & CALLS_PARENT_CHANGED) --m_parentListeners;
        if (c.m_callbacks & CALLS_CHILDREN_CHANGED) --m_childrenListeners;
    }
    if (c.m_worldIndex >= 0) {
        m_components[static_cast<std::size_t>(c.m_worldIndex)] = nullptr;
        ++m_componentHoles;
        c.m_worldIndex = -1;
    }
    m_routines.Orphan(c);
    c.m_live = false;
    c.Expire();
}

void World::ForgetObject(GameObject& g) {
    if (g.IsAlive() && typeid(g.m_transform) != typeid(Transform)) --m_customTransforms;
    if (g.m_worldIndex >= 0) {
        auto& slot = m_objects[static_cast<std::size_t>(g.m_worldIndex)];
        // Ownership moves to the graveyard, leaving a null slot, so `g` remains valid for the
        // lines below.
        m_deadObjects.push_back(std::move(slot));
        ++m_objectHoles;
        g.m_worldIndex = -1;
    }
    g.Expire();
}

// Queues the object and leaves the work to ProcessDeferredDestroys. Null, dead or already queued
// objects are ignored, so repeated calls are harmless.
void World::Destroy(Object* object) {
    if (!object || !object->IsAlive()) return;
    // It goes at the end of the frame; until then no first frame, updates or routine steps.
    if (auto* g = dynamic_cast<GameObject*>(object)) {
        if (g->m_destroyQueued || g->m_destroying) return;
        g->m_destroyQueued = true;
        m_destroyQueue.emplace_back(object);
        ParkTree(*g, true);
    } else if (auto* c = dynamic_cast<Component*>(object)) {
        if (c->m_destroyQueued || c->m_destroying) return;
        c->m_destroyQueued = true;
        m_destroyQueue.emplace_back(object);
        Park(*c, true);
    } else if (auto* a = dynamic_cast<Asset*>(object)) {
        if (a->m_destroyQueued) return;
        a->m_destroyQueued = true;
        m_destroyQueue.emplace_back(object);
    }
}

void World::DestroyAfter(Object* object, double delaySeconds) {
    if (!object || !object->IsAlive()) return;
    if (!(delaySeconds > 0.0)) {  // NaN too
        Destroy(object);
        return;
    }
    // Keyed by the due time, so the earliest comes first. The Ref yields null if the object is
    // destroyed before then, and Destroy ignores null.
    m_delayedDestroys.emplace(Time::timeAsDouble() + delaySeconds, Ref<Object>(object));
}

void World::DestroyImmediate(Object* object) {
    if (!object || !object->IsAlive()) return;
    Scope scope;
    if (auto* g = dynamic_cast<GameObject*>(object)) {
        DestroyObjectNow(*g);
    } else if (auto* c = dynamic_cast<Component*>(object)) {
        DestroyComponentNow(*c);
    } else if (auto* a = dynamic_cast<Asset*>(object)) {
        DestroyAssetNow(*a);
    }
}

void World::DestroyComponentNow(Component& c) {
    // When the whole object is being destroyed, DestroyObjectNow deals with its components, so
    // this leaves them alone.
    if (!c.IsAlive() || c.m_destroying || c.m_gameObject->m_destroying) return;
    Scope scope;
    GameObject& g = *c.m_gameObject;
    // From here on RefreshComponent ignores the component, so callbacks cannot switch it on again.
    c.m_destroying = true;
    m_routines.StopAllOf(c);
    if (!c.IsAlive()) return;  // a routine's destructor destroyed its object, and it went along
    if (c.m_live) {
        c.m_live = false;
        Delist(c);
        Call(c, "OnDisable", [&c] { c.OnDisable(); });
        if (!c.IsAlive()) return;  // its object went meanwhile and took it along
    }
    // OnDestroy pairs with OnCreate: a component whose object was never active hears neither.
    if (c.m_created && !c.m_destroyNotified) {
        c.m_destroyNotified = true;
        Call(c, "OnDestroy", [&c] { c.OnDestroy(); });
        if (!c.IsAlive()) return;
    }
    // Searched for only now, since the callbacks above may have changed the vector.
    auto it = std::find_if(g.m_components.begin(), g.m_components.end(),
                           [&c](const std::unique_ptr<Component>& p) { return p.get() == &c; });
    if (it != g.m_components.end()) {
        // The graveyard takes over ownership before the erase; otherwise the erase would free the
        // component that ForgetComponent still uses.
        m_deadComponents.push_back(std::move(*it));
        g.m_components.erase(it);
    }
    ForgetComponent(c);
}

void World::DestroyObjectNow(GameObject& top) {
    if (!top.IsAlive() || top.m_destroying) return;
    Scope scope;
    // The subtree, parents first. Parts already being destroyed on their own are left to that;
    // they are only unlinked from the tree at the end.
    std::vector<GameObject*> tree{&top};
    std::vector<Transform*> leaving;
    for (std::size_t i = 0; i < tree.size(); ++i) {
        for (Transform* child : tree[i]->m_transform.m_children) {
            if (child->m_gameObject->m_destroying) {
                leaving.push_back(child);
            } else {
                tree.push_back(child->m_gameObject);
            }
        }
    }
    // The whole subtree is marked before any callback runs, so none of its components can be
    // enabled again and CreateObject puts nothing new under it.
    for (GameObject* g : tree)
        g->m_destroying = true;

    std::vector<Component*> components;
    auto snapshot = [&components](GameObject* g) {
        components.clear();
        for (const auto& c : g->m_components)
            components.push_back(c.get());
    };
    // OnDisable runs over the whole subtree before the first OnDestroy. For a parent A with child
    // B the order is A and B disabled, then A and B destroyed.
    for (GameObject* g : tree) {
        snapshot(g);
        for (Component* c : components) {
            if (!c->IsAlive()) continue;
            c->m_destroying = true;
            m_routines.StopAllOf(*c);
            if (c->IsAlive() && c->m_live) {
                c->m_live = false;
                Delist(*c);
                Call(*c, "OnDisable", [c] { c->OnDisable(); });
            }
        }
    }
    for (GameObject* g : tree) {
        // Taken afresh, as the OnDisable callbacks may have changed the object's components.
        snapshot(g);
        for (Component* c : components) {
            if (!c->IsAlive() || !c->m_created || c->m_destroyNotified) continue;
            c->m_destroyNotified = true;
            Call(*c, "OnDestroy", [c] { c->OnDestroy(); });
        }
    }

    // Unlink and hand the memory to the graveyard.
    Transform* const parent = top.m_transform.m_parent;
    top.m_transform.m_parent = nullptr;
    for (Transform* child : leaving)
        child->m_parent = nullptr;  // going away on its own; no longer ours
    for (GameObject* g : tree) {
        for (auto& c : g->m_components) {
            ForgetComponent(*c);
            m_deadComponents.push_back(std::move(c));
        }
        g->m_components.clear();
        // Nothing reaches the dead through a dead one.
        g->m_transform.m_children.clear();
        ForgetObject(*g);
    }
    if (!parent) return;
    if (m_deferUnlinks > 0) {
        // Left in the list, dead, until the pass ends: removing each child on
        // its own would cost the whole list each time.
        if (!parent->m_pruneQueued) {
            parent->m_pruneQueued = true;
            m_pruneParents.push_back(parent);
        }
    } else {
        // Only the top has to leave a living parent's list; the lists inside the subtree were
        // cleared above.
        std::erase(parent->m_children, &top.m_transform);
        ChildrenChanged(*parent);
    }
}

void World::DestroyAll() {
    Scope scope;
    // Callbacks may create objects while others go, so the roots are gathered again in each pass.
    // The limit ends this if they keep creating more.
    for (int pass = 0; pass < 16; ++pass) {
        std::vector<GameObject*> roots;
        for (const auto& g : m_objects) {
            if (g && !g->m_transform.m_parent && !g->m_destroying) roots.push_back(g.get());
        }
        if (roots.empty()) break;
        // A root that an earlier one's callbacks destroyed is still in memory thanks to the Scope,
        // and is skipped as dead.
        for (GameObject* g : roots)
            DestroyObjectNow(*g);
    }
    m_destroyQueue.clear();
    m_delayedDestroys.clear();
    m_pendingStart.clear();
    DestroyAllAssets();
}

// The result is in creation order, as compaction keeps the order of m_objects.
std::vector<GameObject*> World::RootsOfScene(int scene) const {
    std::vector<GameObject*> roots;
    for (const auto& g : m_objects) {
        if (g && !g->m_transform.m_parent && g->m_scene == scene) roots.push_back(g.get());
    }
    return roots;
}

void World::RunFirstFrames() {
    if (m_pendingStart.empty()) return;
    Scope scope;
    std::vector<Ref<Component>> batch;
    // The swap leaves an empty queue, so components enlisted by these callbacks wait for the next
    // call.
    batch.swap(m_pendingStart);
    for (const auto& ref : batch) {
        Component* c = ref.Get();
        if (!c) continue;
        // Cleared before the tests below, so a component skipped here can be queued again when it
        // is switched back on.
        c->m_startQueued = false;
        // Switched off meanwhile, or going at the end of the frame: starts when back on.
        if (!c->m_live || c->m_started || c->m_parked) continue;
        // Set before the call: if OnFirstFrame switches the component off and on, Enlist then puts
        // it straight into the update lists.
        c->m_started = true;
        Call(*c, "OnFirstFrame", [c] { c->OnFirstFrame(); });
        if (c->IsAlive() && c->m_live) AddToLists(*c);
    }
}

void World::RunList(UpdateKind kind) {
    const int k = static_cast<int>(kind);
    if (m_lists[k].items.empty()) return;
    Scope scope;
    const Iterating iterating(m_iterating);
    // Refers to the vector and not to its data, since components that join during the pass may
    // make it reallocate.
    auto& items = m_lists[k].items;
    // Components added meanwhile land past `n` and wait for the next frame.
    const std::size_t n = items.size();
    // Components live all over the heap: fetching a few ahead hides most of the misses.
    constexpr std::size_t AHEAD = 8;
    auto prefetch = [&items, n](std::size_t i) {
        // At i = 0 this fetches entry 8; for the last eight entries there is nothing ahead to
        // fetch.
        if (i + AHEAD < n) {
            if (Component* next = items[i + AHEAD]) {
                // The derived type's own fields start past the base, on the next line.
                __builtin_prefetch(next);
                __builtin_prefetch(reinterpret_cast<const char*>(next) + 64);
            }
        }
    };
    switch (kind) {
        case UpdateKind::Update:
            for (std::size_t i = 0; i < n; ++i) {
                prefetch(i);
                // The slot is read right before the call, as an earlier callback may have delisted
                // the component and left null.
                if (Component* c = items[i]) Call(*c, "OnUpdate", [c] { c->OnUpdate(); });
            }
            break;
        case UpdateKind::FixedUpdate:
            for (std::size_t i = 0; i < n; ++i) {
                prefetch(i);
                if (Component* c = items[i]) Call(*c, "OnFixedUpdate", [c] { c->OnFixedUpdate(); });
            }
            break;
        case UpdateKind::LateUpdate:
            for (std::size_t i = 0; i < n; ++i) {
                prefetch(i);
                if (Component* c = items[i]) Call(*c, "OnLateUpdate", [c] { c->OnLateUpdate(); });
            }
            break;
    }
}

void World::StartDueDelayedDestroys() {
    // The delay is over within rounding: delays come as floats (0.15f is a
    // little over 0.15), frame times are sums of doubles.
    const double now = Time::timeAsDouble() + 1e-6;
    while (!m_delayedDestroys.empty() && m_delayedDestroys.begin()->first <= now) {
        const Ref<Object> object = std::move(m_delayedDestroys.begin()->second);
        // Taken out before Destroy is called, so the loop moves on to the next earliest entry.
        m_delayedDestroys.erase(m_delayedDestroys.begin());
        Destroy(object.Get());
    }
}

void World::ProcessDeferredDestroys() {
    // Comes first, so that objects whose delay is over join the queue and go in this same pass.
    if (!m_delayedDestroys.empty()) StartDueDelayedDestroys();
    if (m_destroyQueue.empty()) return;
    Scope scope;
    ++m_deferUnlinks;
    // Destroy callbacks may queue more; those go in this same pass.
    for (std::size_t i = 0; i < m_destroyQueue.size(); ++i) {
        Object* o = m_destroyQueue[i].Get();
        // Null when it went already, for example along with a parent queued before it.
        if (!o) continue;
        if (auto* g = dynamic_cast<GameObject*>(o)) {
            DestroyObjectNow(*g);
        } else if (auto* c = dynamic_cast<Component*>(o)) {
            DestroyComponentNow(*c);
        } else if (auto* a = dynamic_cast<Asset*>(o)) {
            DestroyAssetNow(*a);
        }
    }
    // Cleared before the notices below, so a Destroy called from one of them stays queued for the
    // next pass.
    m_destroyQueue.clear();
    --m_deferUnlinks;
    PruneDestroyedChildren();
}

void World::PruneDestroyedChildren() {
    if (m_pruneParents.empty()) return;
    // One pass per parent, then each parent that stays hears it once.
    std::vector<Transform*> parents;
    parents.swap(m_pruneParents);
    for (Transform* parent : parents) {
        // Reset so that a later destroy pass can queue this parent again.
        parent->m_pruneQueued = false;
        // One sweep removes the dead children together: 1000 of them cost one walk of the list
        // instead of 1000.
        std::erase_if(parent->m_children,
                      [](const Transform* child) { return !child->m_gameObject->IsAlive(); });
    }
    // A second loop, so no listener sees dead children left in another of these parents. A parent
    // that died meanwhile is skipped by ChildrenChanged.
    for (Transform* parent : parents)
        ChildrenChanged(*parent);
}

void World::SendPause(bool paused) {
    SendNotice("OnApplicationPause", [paused](Component& c) { c.OnApplicationPause(paused); });
}

void World::SendQuit() {
    SendNotice("OnApplicationQuit", [](Component& c) { c.OnApplicationQuit(); });
}

template <class F>
void World::SendNotice(const char* what, F&& notice) {
    Scope scope;
    const Iterating iterating(m_iterating);
    // Components attached during the pass land past this count and do not hear the notice.
    const std::size_t n = m_components.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = m_components[i];
        // Disabled components are told too, as long as OnCreate has run.
        if (!c || !c->m_created || c->m_destroying) continue;
        Call(*c, what, [c, &notice] { notice(*c); });
    }
}

void World::EndFrame() {
    // A frame may end inside a callback of a running pass; moving entries then would upset that
    // pass's position.
    if (m_iterating == 0) Compact();
}

// Slides the remaining entries down over the holes, keeping their order, and gives each its new
// index. [A, null, B] becomes [A, B], with B's index going from 2 to 1.
void World::Compact() {
    for (int k = 0; k < 3; ++k) {
        UpdateList& list = m_lists[k];
        if (!WorthCompacting(list.holes, list.items.size())) continue;
        std::size_t out = 0;
        for (Component* c : list.items) {
            if (!c) continue;
            c->m_listIndex[k] = static_cast<std::int32_t>(out);
            list.items[out++] = c;
        }
        list.items.resize(out);
        list.holes = 0;
    }
    if (WorthCompacting(m_componentHoles, m_components.size())) {
        std::size_t out = 0;
        for (Component* c : m_components) {
            if (!c) continue;
            c->m_worldIndex = static_cast<std::int32_t>(out);
            m_components[out++] = c;
        }
        m_components.resize(out);
        m_componentHoles = 0;
    }
    if (WorthCompacting(m_objectHoles, m_objects.size())) {
        std::size_t out = 0;
        for (auto& g : m_objects) {
            if (!g) continue;
            // The index must be set before the move, which leaves `g` null. Ahead of the first
            // hole both sides are the same slot, and moving a unique_ptr onto itself keeps what it
            // holds.
            g->m_worldIndex = static_cast<std::int32_t>(out);
            m_objects[out++] = std::move(g);
        }
        m_objects.resize(out);
        m_objectHoles = 0;
    }
}

}  // namespace Engine::detail
