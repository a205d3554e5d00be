#pragma once

#include "platform/engine/SceneManager.h"

#include <string>

namespace ZBGameplay {

// Loading, reloading, testing and unloading scenes by name.
class SceneHelper {
public:
    // The active scene loaded again by its name, replacing everything
    // (objects kept across scenes stay). A scene made in code has no file:
    // logged, nothing happens.
    static void ReloadScene();
    // False when no scene of that name can be loaded; else loads it in the
    // mode and gives true.
    static bool LoadSceneByName(const std::string& name, Engine::LoadSceneMode mode);
    static bool IsSceneValid(const std::string& name);
    // False when no loaded scene has that name; else starts unloading it.
    static bool UnloadScene(const std::string& name);
};

}  // namespace ZBGameplay
