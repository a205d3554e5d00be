/*
 * Keeps the records of scenes and carries out queued loads and unloads. Public calls mostly append
 * to a pending queue, which ProcessPending takes over once per frame and works through in order,
 * building objects from JSON or destroying a scene's root objects. All of it shares one state
 * object, where a scene is known by an integer handle and Scene values look up their answers. The
 * initial and the persistent scene are made on first need, so the entry points that depend on them
 * call EnsureInitial before anything else.
 */
#include "platform/engine/SceneManager.h"

#include "platform/device/Log.h"
#include "platform/device/Resources.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/ObjectBuilder.h"
#include "platform/engine/Time.h"
#include "platform/engine/World.h"

#include <algorithm>
#include <map>

namespace Engine {

namespace {

// Unloading clears the flags but keeps the record. The persistent scene has loaded set to false
// for good, which keeps it out of the load order and makes unload requests for it fail.
struct SceneRecord {
    std::string name;
    std::string path;
    bool loaded = false;
    // Set from the request until the unload is done, so one scene is not queued twice.
    bool unloadQueued = false;
};

// One type serves both kinds of request, so that a single queue keeps their order. A load uses
// name, mode and loadDone, as its handle does not exist yet; an unload goes by handle.
struct PendingOp {
    bool load;
    std::string name;
    LoadSceneMode mode = LoadSceneMode::Additive;
    int handle = 0;
    SceneManager::LoadDone loadDone;
    SceneManager::UnloadDone unloadDone;
};

struct State {
    // Every scene ever made since the last reset, so a Scene handed to an
    // unloaded handler still knows its name.
    std::map<int, SceneRecord> records;
    // Oldest first. Holds the handles whose record has loaded set, so both must change together,
    // as NewRecord and UnloadNow do.
    std::vector<int> loadOrder;  // loaded scenes
    // 0 means no scene yet, here and in persistent; EnsureInitial fills in either one.
    int active = 0;
    int persistent = 0;
    std::vector<PendingOp> pending;
    Event<Scene, LoadSceneMode> loaded;
    Event<Scene> unloaded;
    Event<const std::string&, const std::string&> failed;
};

// Handles are never reused, not even across resets.
int s_nextHandle = 1;

State& S() {
    static State s;
    return s;
}

// Handles start at 1, so 0 stays free for "no scene" and a default Scene finds no record.
int NewRecord(std::string name, std::string path, bool loaded) {
    const int handle = s_nextHandle++;
    S().records[handle] = SceneRecord{std::move(name), std::move(path), loaded, false};
    if (loaded) S().loadOrder.push_back(handle);
    return handle;
}

// Makes only what is missing, so repeated calls cost nothing more. The first call hands out 1 for
// the persistent scene and 2 for the initial one; after a reset the numbers carry on from the last
// handle used.
void EnsureInitial() {
    State& s = S();
    if (s.persistent == 0) s.persistent = NewRecord(Scene::PERSISTENT_SCENE_NAME, "", false);
    if (s.active == 0) s.active = NewRecord(SceneManager::INITIAL_SCENE_NAME, "", true);
}

// Null for 0, for the negative handle of template models and for handles from before a reset. The
// pointer holds until the records are cleared, as adding to a std::map does not move its entries.
const SceneRecord* Record(int handle) {
    auto it = S().records.find(handle);
    return it == S().records.end() ? nullptr : &it->second;
}

std::string ScenePath(const std::string& name) {
    return std::string(SceneManager::SCENES_FOLDER) + name;
}

// A caller's completion callback must not take the frame down.
template <class F, class... A>
void Notify(const F& fn, A&&... args) {
    if (!fn) return;
    try {
        fn(std::forward<A>(args)...);
    } catch (const std::exception& e) {
        Platform::Log::Error("engine", "scene callback threw: {}", e.what());
    } catch (...) {
        Platform::Log::Error("engine", "scene callback threw a non-standard exception");
    }
}

// Destroys the scene's objects and forgets it as loaded; raises the unloaded event.
void UnloadNow(int handle, const SceneManager::UnloadDone& done) {
    State& s = S();
    auto it = s.records.find(handle);
    if (it == s.records.end() || !it->second.loaded) {
        // Already gone with a single load asked for before: the caller still hears of it.
        Notify(done, Scene(handle));
        return;
    }
    // Objects made by the destroy callbacks go to a scene that stays.
    if (s.active == handle) {
        // The oldest other scene takes over: with 2, 5 and 7 loaded and 5 active, unloading 5
        // makes 2 active.
        s.active = 0;
        for (int other : s.loadOrder) {
            if (other != handle) {
                s.active = other;
                break;
            }
        }
        // Does something only when no other scene was loaded: active is still 0, so a fresh empty
        // initial scene is made and becomes active.
        EnsureInitial();
    }
    detail::World& world = detail::World::Get();
    // Callbacks may still add top-level objects here (by unparenting a child
    // of an object not yet destroyed); a few passes take those too.
    constexpr int PASSES = 16;
    // The roots are fetched anew in each pass, since callbacks change the set. The limit ends the
    // loop even if every destroyed object makes another.
    for (int pass = 0; pass < PASSES; ++pass) {
        const std::vector<GameObject*> roots = world.RootsOfScene(handle);
        if (roots.empty()) break;
        for (GameObject* root : roots) {
            // An earlier root's callbacks may have kept this one across scenes
            // or put it under another object meanwhile: it is no longer ours.
            if (!root->IsAlive() || root->transform().parent() || root->scene().handle() != handle)
                continue;
            world.DestroyObjectNow(*root);
        }
    }
    if (const auto left = world.RootsOfScene(handle); !left.empty()) {
        Platform::Log::Error("engine",
                             "scene '{}' unloaded with {} objects still made in it; moved to '{}'",
                             it->second.name, left.size(), Scene(s.active).name());
        for (GameObject* root : left)
            world.SetSceneOfTree(*root, s.active);
    }
    it = s.records.find(handle);
    // The state changes before the event and the callback, so handlers already see the scene as
    // not loaded, while its name can still be read from the record.
    it->second.loaded = false;
    it->second.unloadQueued = false;
    std::erase(s.loadOrder, handle);
    const Scene scene(handle);
    s.unloaded.Invoke(scene);
    Notify(done, scene);
}

// Called before a record is made, so there is no scene to hand over: the callback gets the default
// Scene and false.
void Fail(const PendingOp& op, const std::string& reason) {
    Platform::Log::Error("engine", "scene '{}' could not be loaded: {} ({})", op.name, reason,
                         ScenePath(op.name));
    S().failed.Invoke(op.name, reason);
    Notify(op.loadDone, Scene(), false);
}

// Reads and checks the file before touching any state, so a failed single load leaves the loaded
// scenes as they were.
void LoadNow(const PendingOp& op) {
    const std::string path = ScenePath(op.name);
    auto json = Platform::Resources::LoadJson(path);
    if (!json) {
        Fail(op, Platform::Resources::Exists(path) ? "the file is damaged" : "no such scene file");
        return;
    }
    // Accepts a bare array or an object with an "objects" array. The pointer leads into json,
    // which has to outlive the build loop below.
    const nlohmann::json* objects = nullptr;
    if (json->is_array()) {
        objects = &*json;
    } else if (json->is_object()) {
        if (auto it = json->find("objects"); it != json->end() && it->is_array()) objects = &*it;
    }
    if (!objects) {
        Fail(op, "it is not a list of objects");
        return;
    }
    // Copied before the new scene joins the list, so a single load does not unload itself. With 2
    // and 4 loaded and 5 new, 2 and 4 go. Scenes that callbacks create meanwhile are not in the
    // copy and stay.
    const std::vector<int> others = S().loadOrder;
    const int handle = NewRecord(op.name, path, true);
    if (op.mode == LoadSceneMode::Single) {
        // The new scene is active before the old ones go, so there always is one.
        S().active = handle;
        for (int other : others)
            UnloadNow(other, {});
        // The new objects' callbacks already count from this load.
        detail::MarkLevelLoaded();
    }
    {
        detail::ObjectBuilder builder(path);
        for (const auto& node : *objects)
            builder.Build(node, nullptr, handle);
        builder.Finish();
    }
    // Raised after the objects are built, so handlers can look them up in the scene.
    State& s = S();
    const Scene scene(handle);
    s.loaded.Invoke(scene, op.mode);
    Notify(op.loadDone, scene, true);
}

}  // namespace

bool Scene::IsValid() const {
    const SceneRecord* r = Record(m_handle);
    // The persistent scene never counts as loaded, hence the separate check. An unloaded scene is
    // not valid although its record is still there.
    return r && (r->loaded || m_handle == S().persistent);
}

std::string Scene::name() const {
    const SceneRecord* r = Record(m_handle);
    return r ? r->name : std::string();
}

std::string Scene::path() const {
    const SceneRecord* r = Record(m_handle);
    return r ? r->path : std::string();
}

bool Scene::isLoaded() const {
    const SceneRecord* r = Record(m_handle);
    return r && r->loaded;
}

std::vector<GameObject*> Scene::GetRootGameObjects() const {
    if (m_handle == 0) return {};
    return detail::World::Get().RootsOfScene(m_handle);
}

// Checks neither the file nor the name here. A bad file is reported when the queue runs, and
// asking twice for one name gives two scenes with separate handles.
void SceneManager::LoadScene(const std::string& name, LoadSceneMode mode, LoadDone done) {
    EnsureInitial();
    PendingOp op;
    op.load = true;
    op.name = name;
    op.mode = mode;
    op.loadDone = std::move(done);
    S().pending.push_back(std::move(op));
}

bool SceneManager::UnloadScene(const std::string& name, UnloadDone done) {
    EnsureInitial();
    for (int handle : S().loadOrder) {
        const SceneRecord& r = S().records[handle];
        // Passing over scenes already queued lets a second call with the same name reach the next
        // scene loaded under it.
        if (r.name == name && !r.unloadQueued) return UnloadScene(Scene(handle), std::move(done));
    }
    return false;
}

bool SceneManager::UnloadScene(Scene scene, UnloadDone done) {
    EnsureInitial();
    auto it = S().records.find(scene.handle());
    // A refused request drops the callback without calling it; the return value is the only
    // answer.
    if (it == S().records.end() || !it->second.loaded || it->second.unloadQueued) return false;
    it->second.unloadQueued = true;
    PendingOp op;
    op.load = false;
    op.name = it->second.name;
    op.handle = scene.handle();
    op.unloadDone = std::move(done);
    S().pending.push_back(std::move(op));
    return true;
}

bool SceneManager::CanLoadScene(std::string_view name) {
    // An empty name would ask about the bare folder path.
    if (name.empty()) return false;
    return Platform::Resources::Exists(ScenePath(std::string(name)));
}

Scene SceneManager::GetSceneByName(std::string_view name) {
    EnsureInitial();
    for (int handle : S().loadOrder) {
        if (S().records[handle].name == name) return Scene(handle);
    }
    return Scene();
}

std::vector<Scene> SceneManager::GetLoadedScenes() {
    EnsureInitial();
    std::vector<Scene> out;
    for (int handle : S().loadOrder)
        out.emplace_back(handle);
    return out;
}

Scene SceneManager::GetActiveScene() {
    EnsureInitial();
    return Scene(S().active);
}

bool SceneManager::SetActiveScene(Scene scene) {
    EnsureInitial();
    // Also refuses the persistent scene, which is not marked as loaded.
    if (!scene.isLoaded()) return false;
    S().active = scene.handle();
    return true;
}

Scene SceneManager::GetPersistentScene() {
    EnsureInitial();
    return Scene(S().persistent);
}

// Takes effect at once, unlike LoadScene. The scene does not become active and sceneLoaded is not
// raised.
Scene SceneManager::CreateScene(const std::string& name) {
    EnsureInitial();
    return Scene(NewRecord(name, "", true));
}

// Subscriptions to this and the other two events end with a reset, so handlers must subscribe
// again afterwards.
Event<Scene, LoadSceneMode>& SceneManager::sceneLoaded() {
    return S().loaded;
}
Event<Scene>& SceneManager::sceneUnloaded() {
    return S().unloaded;
}
Event<const std::string&, const std::string&>& SceneManager::sceneLoadFailed() {
    return S().failed;
}

void SceneManager::ProcessPending() {
    EnsureInitial();
    if (S().pending.empty()) return;
    detail::World::Scope scope;
    // Asked for while these run: next frame.
    std::vector<PendingOp> ops;
    ops.swap(S().pending);
    for (const PendingOp& op : ops) {
        if (op.load) {
            LoadNow(op);
        } else {
            UnloadNow(op.handle, op.unloadDone);
        }
    }
}

// Only forgets: no object is destroyed, no unloaded event is raised, and the callbacks of queued
// requests are dropped uncalled. Runtime::Reset shuts the world down first, so requests made by
// destroy callbacks are cleared here too.
void SceneManager::Reset() {
    State& s = S();
    s.records.clear();
    s.loadOrder.clear();
    s.active = 0;
    s.persistent = 0;
    s.pending.clear();
    s.loaded.Clear();
    s.unloaded.Clear();
    s.failed.Clear();
}

}  // namespace Engine
