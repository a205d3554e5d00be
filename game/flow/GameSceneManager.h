#pragma once

#include "core/Events/HubEvent.h"
#include "core/Utils/MonoSingleton.h"
#include "platform/engine/Scene.h"

#include <cstdint>
#include <functional>
#include <string>

// Loads the game's level scenes (a chase or a police scene) additively over
// the main scene, one at a time: the level scene held now is unloaded first,
// then the asked one loads, and the caller hears when it is there. The
// engine carries out loads and unloads at the start of the next frame.
//
// A scene that cannot be loaded is logged with its name and raises
// LevelSceneLoadFailed (the splash gates hear it, so the loading screen does
// not wait for ever); the load callback does not run.
//
// Scene singleton; Init does nothing. Main thread only.
class GameSceneManager final : public ZBCore::Utils::MonoSingleton<GameSceneManager> {
public:
    static constexpr const char* TYPE_NAME = "GameSceneManager";
    static void RegisterType();

    // The scene's name, when a level scene could not be loaded.
    static inline ZBCore::Events::HubEvent<const std::string&> LevelSceneLoadFailed;

    // Replaces the level scene by the named one; onLoadFinish (may be empty)
    // runs once it is loaded. A later call before this load has completed
    // wins: this scene is unloaded again when it arrives and its callback
    // does not run.
    void LoadScene(const std::string& scene, std::function<void()> onLoadFinish);

    // The level scene loaded last; invalid when none is held (or while one
    // is being unloaded or loaded).
    Engine::Scene currentScene() const { return m_currentScene; }

protected:
    void Init() override {}

private:
    void BeginLoad(const std::string& scene, std::function<void()> onLoadFinish,
                   std::uint64_t request);

    Engine::Scene m_currentScene;
    std::uint64_t m_request = 0;  // the latest LoadScene call
};
