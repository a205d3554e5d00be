/*
 * Applies the current level's lighting when a level is generated and when the KeldorCop scene has
 * loaded. Both handlers run UpdateSceneLighting; the second then adds sun and fog and turns the
 * main light off.
 */
#include "game/flow/SceneLighting.h"

#include "game/flow/GameplayEvents.h"
#include "game/flow/LevelManager.h"
#include "game/flow/LightingScriptable.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/GameObject.h"
#include "platform/render/Light.h"
#include "platform/render/RenderSettings.h"

void SceneLighting::RegisterType() {
    Engine::ComponentRegistry::Register<SceneLighting>(TYPE_NAME).Field(
        "m_mainSceneLight", &SceneLighting::m_mainSceneLight);
}

void SceneLighting::OnCreate() {
    GameplayEvents::LevelGeneratedEvent.Subscribe(
        this, &SceneLighting::GameplayEvents_LevelGeneratedEvent);
    GameplayEvents::KeldorCopSceneLoadedEvent.Subscribe(
        this, &SceneLighting::GameplayEvents_KeldorCopSceneLoadedEvent);
}

// Takes back both subscriptions with the same object and method pairs, so that no event calls a
// destroyed component.
void SceneLighting::OnDestroy() {
    GameplayEvents::LevelGeneratedEvent.Unsubscribe(
        this, &SceneLighting::GameplayEvents_LevelGeneratedEvent);
    GameplayEvents::KeldorCopSceneLoadedEvent.Unsubscribe(
        this, &SceneLighting::GameplayEvents_KeldorCopSceneLoadedEvent);
}

const LightingScriptable* SceneLighting::CurrentLighting() {
    // The events come from the level manager; asking for it here must not make one.
    if (!LevelManager::Exist()) return nullptr;
    // The result is borrowed from the level data's shared pointer, so use it at once and do not
    // store it.
    const LevelData* level = LevelManager::Instance()->currentLevelData();
    return level ? level->lightingData.get() : nullptr;
}

void SceneLighting::UpdateSceneLighting() {
    const LightingScriptable* lighting = CurrentLighting();
    if (!lighting) return;
    lighting->ApplyLightingSettings();
    // The fog setting is global and could still be on from an earlier scene.
    Engine::RenderSettings::SetFog(false);
    SwitchMainSceneLight(true);
}

void SceneLighting::SetupKLDLighting() {
    const LightingScriptable* lighting = CurrentLighting();
    if (!lighting) return;
    LightingScriptable::ApplySun(GetComponentInChildren<Engine::Light>());
    lighting->ApplyFogSettings();
}

void SceneLighting::GameplayEvents_LevelGeneratedEvent() {
    UpdateSceneLighting();
}

void SceneLighting::GameplayEvents_KeldorCopSceneLoadedEvent() {
    // This must come first: it switches fog off and the main light on, which would undo the two
    // calls below.
    UpdateSceneLighting();
    SetupKLDLighting();
    // Runs even when the level has no lighting and the calls above changed nothing.
    SwitchMainSceneLight(false);
}

void SceneLighting::SwitchMainSceneLight(bool on) {
    if (Engine::Light* light = m_mainSceneLight.Get()) light->SetEnabled(on);
}
