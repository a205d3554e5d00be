/*
 * Keeps one level scene loaded on top of the others, unloading the old one before it loads the
 * next. LoadScene goes to BeginLoad directly or through the unload callback, and BeginLoad
 * finishes in the load callback. Each request takes a new number, and both later steps compare
 * theirs with m_request, so that the latest request wins.
 */
#include "game/flow/GameSceneManager.h"

#include "core/Debugger.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/SceneManager.h"

#include <fmt/format.h>

void GameSceneManager::RegisterType() {
    Engine::ComponentRegistry::Register<GameSceneManager>(TYPE_NAME);
}

void GameSceneManager::LoadScene(const std::string& scene, std::function<void()> onLoadFinish) {
    const std::uint64_t request = ++m_request;
    if (m_currentScene.IsValid()) {
        const Engine::Scene previous = m_currentScene;
        // Forgotten before the unload begins, so a second LoadScene in the meantime does not
        // unload the same scene twice.
        m_currentScene = Engine::Scene();
        const Engine::Ref<GameSceneManager> self(this);
        // The lambda copies onLoadFinish, so the direct call below still has it when no unload was
        // started.
        const bool unloading = Engine::SceneManager::UnloadScene(
            previous, [self, scene, onLoadFinish, request](Engine::Scene) mutable {
                if (GameSceneManager* manager = self.Get())
                    manager->BeginLoad(scene, std::move(onLoadFinish), request);
            });
        if (unloading) return;
    }
    BeginLoad(scene, std::move(onLoadFinish), request);
}

void GameSceneManager::BeginLoad(const std::string& scene, std::function<void()> onLoadFinish,
                                 std::uint64_t request) {
    // If request 2 arrives while request 1 waits for its unload, request 1 stops here.
    if (request != m_request) return;  // a later load took its place before it began
    const Engine::Ref<GameSceneManager> self(this);
    Engine::SceneManager::LoadScene(
        scene, Engine::LoadSceneMode::Additive,
        [self, scene, onLoadFinish = std::move(onLoadFinish), request](Engine::Scene loaded,
                                                                       bool ok) {
            GameSceneManager* manager = self.Get();
            if (!ok) {
                ZBCore::Debugger::Error(
                    fmt::format("GameSceneManager: level scene '{}' could not be loaded", scene),
                    SharedSystems::LOADING);
                // Each failure is logged, but the event is raised for the current request alone.
                // onLoadFinish does not run on this path.
                if (manager && request == manager->m_request) LevelSceneLoadFailed.Raise(scene);
                return;
            }
            if (!manager || request != manager->m_request) {
                // Asked for before a later load: not the level scene any more.
                Engine::SceneManager::UnloadScene(loaded);
                return;
            }
            // Stored before onLoadFinish runs, so a LoadScene called from there unloads this scene
            // first.
            manager->m_currentScene = loaded;
            if (onLoadFinish) onLoadFinish();
        });
}
