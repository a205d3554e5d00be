/*
 * Keeps an object registered with the game core until a level scene arrives or fails to load.
 * OnCreate subscribes and registers, each event handler ends in Release, and Release leaves the
 * gate and destroys the object. OnDestroy drops the subscriptions. Both exits share m_registered,
 * so the gate is left once, whichever runs first.
 */
#include "game/flow/FakeSplashScreen.h"

#include "core/Ziroduzi/GameCoreAccess.h"
#include "game/flow/GameFakeSplash.h"
#include "game/flow/GameSceneManager.h"
#include "game/flow/GameplayEvents.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/GameObject.h"

void FakeSplashScreen::RegisterType() {
    Engine::ComponentRegistry::Register<FakeSplashScreen>(TYPE_NAME);
}

void GameFakeSplash::RegisterType() {
    Engine::ComponentRegistry::Register<GameFakeSplash>(TYPE_NAME).Field(
        "m_loadingText", &GameFakeSplash::m_loadingText);
}

void FakeSplashScreen::OnCreate() {
    // Asked here and not in a constructor, where the override in GameFakeSplash would not be
    // reached yet.
    if (HearsLevelGenerated())
        GameplayEvents::LevelGeneratedEvent.Subscribe(
            this, &FakeSplashScreen::GameplayEvents_LevelGeneratedEvent);
    GameplayEvents::KeldorCopSceneLoadedEvent.Subscribe(
        this, &FakeSplashScreen::GameplayEvents_KeldorCopSceneLoadedEvent);
    GameSceneManager::LevelSceneLoadFailed.Subscribe(
        this, &FakeSplashScreen::GameSceneManager_LevelSceneLoadFailed);
    // Without a game core the flag stays false, and both exits then skip the unregistering.
    if (auto* gameCore = ZBCore::Ziroduzi::GameCore()) {
        gameCore->RegisterObject(this);
        m_registered = true;
    }
}

void FakeSplashScreen::OnDestroy() {
    GameplayEvents::LevelGeneratedEvent.Unsubscribe(
        this, &FakeSplashScreen::GameplayEvents_LevelGeneratedEvent);
    GameplayEvents::KeldorCopSceneLoadedEvent.Unsubscribe(
        this, &FakeSplashScreen::GameplayEvents_KeldorCopSceneLoadedEvent);
    GameSceneManager::LevelSceneLoadFailed.Unsubscribe(
        this, &FakeSplashScreen::GameSceneManager_LevelSceneLoadFailed);
    if (m_registered) {
        m_registered = false;
        if (auto* gameCore = ZBCore::Ziroduzi::GameCore()) gameCore->UnregisterObject(this);
    }
}

void FakeSplashScreen::GameplayEvents_LevelGeneratedEvent() {
    Release();
}
void FakeSplashScreen::GameplayEvents_KeldorCopSceneLoadedEvent() {
    Release();
}
// The scene's name is ignored: a failure of any level scene opens the gate.
void FakeSplashScreen::GameSceneManager_LevelSceneLoadFailed(const std::string&) {
    Release();
}

void FakeSplashScreen::Release() {
    if (m_registered) {
        // Cleared before the object is destroyed, so that OnDestroy does not unregister it a
        // second time.
        m_registered = false;
        if (auto* gameCore = ZBCore::Ziroduzi::GameCore()) gameCore->UnregisterObject(this);
    }
    Engine::GameObject::Destroy(&gameObject());
}
