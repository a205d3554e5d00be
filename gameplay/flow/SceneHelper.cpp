/*
 * Wraps the engine's scene manager for use by scene name. Loads are checked with IsSceneValid
 * first, so an unknown name gives false and no load is requested.
 */
#include "gameplay/flow/SceneHelper.h"

#include "core/Debugger.h"
#include "core/SharedSystems.h"

#include <fmt/format.h>

namespace ZBGameplay {

void SceneHelper::ReloadScene() {
    const std::string name = Engine::SceneManager::GetActiveScene().name();
    if (!LoadSceneByName(name, Engine::LoadSceneMode::Single)) {
        ZBCore::Debugger::Warning(
            fmt::format("SceneHelper.ReloadScene: the active scene '{}' has no file", name),
            SharedSystems::GAME_CORE);
    }
}

bool SceneHelper::LoadSceneByName(const std::string& name, Engine::LoadSceneMode mode) {
    if (!IsSceneValid(name)) return false;
    Engine::SceneManager::LoadScene(name, mode);
    // True means the name passed the check and the load was requested; it does not say that
    // loading has finished.
    return true;
}

bool SceneHelper::IsSceneValid(const std::string& name) {
    return Engine::SceneManager::CanLoadScene(name);
}

bool SceneHelper::UnloadScene(const std::string& name) {
    return Engine::SceneManager::UnloadScene(name);
}

}  // namespace ZBGameplay
