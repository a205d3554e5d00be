#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace Engine {

class GameObject;

// Value handle of a scene: a set of top-level objects loaded and unloaded
// together. Objects kept across scene changes belong to a scene of their own
// named PERSISTENT_SCENE_NAME, which is never listed among the loaded scenes.
class Scene {
public:
    static constexpr const char* PERSISTENT_SCENE_NAME = "DontDestroyOnLoad";

    Scene() = default;
    explicit Scene(int handle) : m_handle(handle) {}

    int handle() const { return m_handle; }
    // Names a scene that exists now (loaded, or the persistent one).
    bool IsValid() const;
    std::string name() const;
    // Packaged file it came from ("Scenes/<name>"); empty for scenes made in code.
    std::string path() const;
    bool isLoaded() const;
    // Top-level objects, in creation order.
    std::vector<GameObject*> GetRootGameObjects() const;
    std::size_t rootCount() const { return GetRootGameObjects().size(); }

    friend bool operator==(const Scene&, const Scene&) = default;

private:
    int m_handle = 0;
};

namespace detail {
// Scene handle of template models (Templates::Model): never a loaded scene,
// so nothing that walks scenes, finds objects or sends notices reaches them.
inline constexpr int MODEL_SCENE = -1;
}  // namespace detail

}  // namespace Engine
