#pragma once

#include "platform/engine/Asset.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/RoutineScheduler.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Engine::detail {

enum class UpdateKind : int { Update = 0, FixedUpdate = 1, LateUpdate = 2 };

// Debug builds: logs and aborts when called on a thread other than the
// engine's main thread (the one that made the world, after each reset).
// Release builds: nothing.
void AssertMainThread(const char* what);

// Engine internals: owns every object and component, keeps the per-frame
// lists and runs the life-cycle transitions. Not for game code; use
// GameObject, Component, SceneManager and Runtime.
//
// The world is never destroyed by static destruction: Shutdown (run by every
// engine reset and by Host::Shutdown) tears it down while every static still
// lives; one never shut down is left to the process's end as it was.
class World {
public:
    static World& Get();
    // Destroys every object (with callbacks) and the world itself.
    static void Shutdown();
    // An engine call (and so perhaps a callback) is in progress.
    static bool InCall();

    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // Marks an engine call in progress. Memory of destroyed objects is freed
    // only when the outermost scope ends, so pointers taken during a call stay
    // valid (though perhaps no longer alive) until it returns.
    class Scope {
    public:
        Scope();
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
    };

    GameObject* CreateObject(std::string name, GameObject* parent, int scene);
    GameObject* CreateObject(std::string name, GameObject* parent, int scene,
                             Transform::Maker maker);
    bool Attach(GameObject& owner, std::unique_ptr<Component> component, std::uint8_t callbacks);
    void SetActive(GameObject& object, bool active);
    void SetEnabled(Component& component, bool enabled);
    // After a parent change: scene, pending destruction and active state of the moved subtree.
    void HierarchyChanged(GameObject& object);
    // After a parent change: HierarchyChanged, then the notices (the moved
    // subtree's parent changed, the old and the new parent's children).
    void Reparented(GameObject& object, Transform* previousParent);
    // The children-changed notice to that transform and its object's components.
    void ChildrenChanged(Transform& parent);
    void SetSceneOfTree(GameObject& root, int scene);

    // For files being built: sets the active flag of a held tree and the
    // activeInHierarchy of everything under it, running no callbacks; the
    // caller runs them later with RefreshTree.
    void SetActiveQuietly(GameObject& root, bool active);
    // Runs the component transitions the subtree's current flags call for,
    // parents first, each object's components in the order they were added.
    void RefreshTree(GameObject& root);

    void Destroy(Object* object);
    // Destroy once `delaySeconds` of scaled time have passed.
    void DestroyAfter(Object* object, double delaySeconds);
    void DestroyImmediate(Object* object);
    void DestroyObjectNow(GameObject& object);
    void DestroyComponentNow(Component& component);
    // Every object, parents first; loops until objects made meanwhile are gone too.
    // Then every asset.
    void DestroyAll();

    // Assets (Asset.cpp).
    void AdoptAsset(std::unique_ptr<Asset> asset);
    void DestroyAssetNow(Asset& asset);
    void DestroyAllAssets();
    std::size_t assetCount() const { return m_assets.size(); }

    // Frame phases.
    void RunFirstFrames();
    void RunList(UpdateKind kind);
    void ProcessDeferredDestroys();
    void EndFrame();

    template <class F>
    void Call(Component& c, const char* what, F&& f);
    void ReportException(const Component* c, const char* what, const char* message);

    RoutineScheduler& routines() { return m_routines; }
    const std::vector<Component*>& components() const { return m_components; }
    const std::vector<std::unique_ptr<GameObject>>& objects() const { return m_objects; }
    std::vector<GameObject*> RootsOfScene(int scene) const;

    // Application notices to every component whose OnCreate ran, in creation order.
    void SendPause(bool paused);
    void SendQuit();
    // A notice to every component whose OnCreate ran, in creation order.
    template <class F>
    void SendNotice(const char* what, F&& notice);

private:
    struct UpdateList {
        std::vector<Component*> items;
        std::size_t holes = 0;
    };

    void RefreshHierarchy(GameObject& top);
    void CollectChanged(GameObject& object, std::vector<GameObject*>& changed);
    void CollectActive(GameObject& object, std::vector<GameObject*>& out);
    void RefreshObjects(const std::vector<GameObject*>& objects);
    void RefreshComponent(Component& c);
    // Pending destruction (Destroy() on it or on an object above it) takes a
    // component out of first frames, updates and routine steps.
    bool IsDoomed(const GameObject& g) const;
    void ParkTree(GameObject& top, bool doomedAbove);
    void ParentChanged(GameObject& top);
    template <class F>
    void NoticeTo(GameObject& g, std::uint8_t bit, const char* what, F&& notice);
    void StartDueDelayedDestroys();
    void PruneDestroyedChildren();
    void Park(Component& c, bool parked);
    void Enlist(Component& c);
    void Delist(Component& c);
    void AddToLists(Component& c);
    void ForgetComponent(Component& c);
    void ForgetObject(GameObject& g);
    void FlushGraveyard();
    void Compact();

    std::vector<std::unique_ptr<GameObject>> m_objects;  // creation order, null holes
    std::size_t m_objectHoles = 0;
    std::vector<Component*> m_components;  // creation order, null holes
    std::size_t m_componentHoles = 0;
    UpdateList m_lists[3];
    std::vector<Ref<Component>> m_pendingStart;
    std::vector<Ref<Object>> m_destroyQueue;
    std::multimap<double, Ref<Object>> m_delayedDestroys;  // by due scaled time, then asked order
    // While the deferred destroys run, destroyed children stay in their
    // parents' lists; these parents are pruned in one pass at the end.
    int m_deferUnlinks = 0;
    std::vector<Transform*> m_pruneParents;
    // Live components that want each hierarchy notice, and transforms of a
    // subclass (which hear them too): none, and no notice walks the tree.
    std::size_t m_parentListeners = 0;
    std::size_t m_childrenListeners = 0;
    std::size_t m_customTransforms = 0;
    std::vector<std::unique_ptr<Component>> m_deadComponents;
    std::vector<std::unique_ptr<GameObject>> m_deadObjects;
    std::vector<std::unique_ptr<Asset>> m_assets;  // any order
    std::vector<std::unique_ptr<Asset>> m_deadAssets;
    int m_depth = 0;
    int m_iterating = 0;  // a list or notice pass is walking the vectors: no compaction
    RoutineScheduler m_routines;

    friend class Scope;
};

// Runs one callback; an exception is logged and the frame goes on. Callers
// hold a Scope.
template <class F>
void World::Call(Component& c, const char* what, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        ReportException(&c, what, e.what());
    } catch (...) {
        ReportException(&c, what, "non-standard exception");
    }
}

}  // namespace Engine::detail
