#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/render/Light.h"

struct LightingScriptable;

// The main scene's lighting across a level: after every chase load the
// level's lighting asset sets sky, ambient and reflections with the fog off
// and the main scene light on; after the police scene loads it also makes
// the first light on this object or below it the sun, adds the asset's fog
// and switches the main scene light off (that last also without an asset).
// A level without an asset otherwise leaves the render settings as they are.
//
// Life cycle, as Engine::Component:
//   OnCreate   hears the hub's chase-loaded and police-loaded events;
//   OnDestroy  stops hearing them.
// Main thread only.
class SceneLighting final : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "SceneLighting";
    static void RegisterType();

    void OnCreate() override;
    void OnDestroy() override;

    // The chase half: the asset's lighting, fog off, main scene light on.
    void UpdateSceneLighting();
    // The police half: this object's light as the sun, the asset's fog.
    void SetupKLDLighting();

    Engine::Light* mainSceneLight() const { return m_mainSceneLight.Get(); }
    void SetMainSceneLight(Engine::Light* light) { m_mainSceneLight = light; }

private:
    void GameplayEvents_LevelGeneratedEvent();
    void GameplayEvents_KeldorCopSceneLoadedEvent();
    void SwitchMainSceneLight(bool on);
    // The current level's asset; null without a level or an asset.
    static const LightingScriptable* CurrentLighting();

    Engine::Ref<Engine::Light> m_mainSceneLight;
};
