#pragma once

#include "platform/engine/Component.h"

#include <string>

// The game's splash gate: holds the services' loading screen until the
// game's first level scene is there (a chase or a police scene), or until a
// level scene could not be loaded, so a broken level never hides the game
// behind the loading screen for ever.
//
// Life cycle, as Engine::Component:
//   OnCreate   hears the hub's events; registers with the game core's gate;
//   on an event it leaves the gate and removes its object;
//   OnDestroy  stops hearing them (and leaves the gate, if still in it).
// Main thread only.
class FakeSplashScreen : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "FakeSplashScreen";
    static void RegisterType();

    void OnCreate() override;
    void OnDestroy() override;

protected:
    // Whether the gate also opens on the chase's LevelGeneratedEvent.
    virtual bool HearsLevelGenerated() const { return true; }

private:
    void GameplayEvents_LevelGeneratedEvent();
    void GameplayEvents_KeldorCopSceneLoadedEvent();
    void GameSceneManager_LevelSceneLoadFailed(const std::string& scene);
    void Release();

    bool m_registered = false;
};
