#pragma once

#include "platform/engine/Event.h"
#include "platform/engine/Scene.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

enum class LoadSceneMode {
    Single,    // the loaded scenes are unloaded first (objects kept across scenes stay)
    Additive,  // added beside the loaded scenes
};

// Scenes by name, from the packaged files "Scenes/<name>" (see Templates.h
// for the file format). Loads and unloads are queued and carried out at the
// start of the next frame, in the order asked, never inside the call.
//
// At start (and after a reset) one empty scene named INITIAL_SCENE_NAME is
// loaded and active: objects made in code go to the active scene.
class SceneManager {
public:
    static constexpr const char* SCENES_FOLDER = "Scenes/";
    static constexpr const char* INITIAL_SCENE_NAME = "Untitled";

    using LoadDone = std::function<void(Scene scene, bool loaded)>;
    using UnloadDone = std::function<void(Scene scene)>;

    // A missing or damaged file logs why, raises sceneLoadFailed, calls
    // `done` with false and changes nothing else.
    static void LoadScene(const std::string& name, LoadSceneMode mode = LoadSceneMode::Additive,
                          LoadDone done = {});
    // Destroys the scene's objects (not those kept across scenes) at the start
    // of the next frame. False when no loaded scene has that name.
    static bool UnloadScene(const std::string& name, UnloadDone done = {});
    static bool UnloadScene(Scene scene, UnloadDone done = {});

    // A packaged scene file of that name exists.
    static bool CanLoadScene(std::string_view name);
    // First loaded scene with that name, or an invalid Scene.
    static Scene GetSceneByName(std::string_view name);
    static bool IsLoaded(std::string_view name) { return GetSceneByName(name).IsValid(); }
    // In load order; the persistent scene is not among them.
    static std::vector<Scene> GetLoadedScenes();
    static int sceneCount() { return static_cast<int>(GetLoadedScenes().size()); }
    static Scene GetActiveScene();
    static bool SetActiveScene(Scene scene);
    static Scene GetPersistentScene();
    // An empty loaded scene made in code.
    static Scene CreateScene(const std::string& name);

    static Event<Scene, LoadSceneMode>& sceneLoaded();
    static Event<Scene>& sceneUnloaded();
    // Scene name and the reason.
    static Event<const std::string&, const std::string&>& sceneLoadFailed();

    static void Reset();

private:
    friend class Runtime;
    friend class Scene;
    // Start of a frame: carries out what was asked before it.
    static void ProcessPending();
};

}  // namespace Engine
