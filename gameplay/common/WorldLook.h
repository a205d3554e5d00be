#pragma once

#include "platform/engine/Color.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/render/Light.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Renderer.h"

namespace ZBGameplay {

// A scene's sky, ambient light, sun and fog, kept in the scene file and
// written into the render settings (global, platform/render/RenderSettings.h)
// when the scene is built, so a scene opened on its own (a preview, a
// showcase) looks as it was made to. The defaults are the render settings'
// own: a field a file leaves out writes the engine's default.
//
// Life cycle:
//   OnCreate   writes every field into the render settings.
class WorldLook final : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "ZBGameplay.WorldLook";
    static void RegisterType();  // GameplayTypes.cpp

    using AmbientMode = Engine::RenderSettings::AmbientMode;
    using FogMode = Engine::RenderSettings::FogMode;

    void OnCreate() override;
    void Apply() const;

private:
    // Its colour is the sky behind cameras that clear to the skybox.
    Engine::MaterialSlot m_skybox;
    Engine::Ref<Engine::Light> m_sun;
    AmbientMode m_ambientMode = AmbientMode::Skybox;
    Engine::Color m_ambientSkyColor{0.212f, 0.227f, 0.259f, 1.0f};
    Engine::Color m_ambientEquatorColor{0.114f, 0.125f, 0.133f, 1.0f};
    Engine::Color m_ambientGroundColor{0.047f, 0.043f, 0.035f, 1.0f};
    float m_ambientIntensity = 1.0f;
    bool m_fog = false;
    Engine::Color m_fogColor{0.5f, 0.5f, 0.5f, 1.0f};
    FogMode m_fogMode = FogMode::ExponentialSquared;
    float m_fogDensity = 0.01f;
    float m_fogStart = 0.0f;
    float m_fogEnd = 300.0f;
};

}  // namespace ZBGameplay
