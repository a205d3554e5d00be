#pragma once

#include "platform/engine/Color.h"
#include "platform/engine/FieldCodec.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Renderer.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Engine {
class Light;
}

// One lighting set-up of a level (data asset "Lighting/<name>"): the sky,
// ambient light and reflections both halves of a level share, and the fog
// the police scene adds. Applying it writes the global render settings,
// which keep the values until the next level scene writes them again.
//
//     {"type": "LightingScriptable", "fields": {"skybox": {"color": [0.5, 0.7, 0.9]},
//      "ambientMode": "Trilight", "fogEnabled": true, "fogMode": "Linear", ...}}
//
// The skybox is a packaged material's path or an object of a material's
// fields. Main thread only.
struct LightingScriptable {
    static constexpr const char* TYPE_NAME = "LightingScriptable";
    static constexpr const char* FOLDER = "Lighting/";
    static void RegisterType();

    using AmbientMode = Engine::RenderSettings::AmbientMode;
    using DefaultReflectionMode = Engine::RenderSettings::DefaultReflectionMode;
    using FogMode = Engine::RenderSettings::FogMode;

    Engine::MaterialSlot skybox;
    // Authoring notes of which object is the sun (SetSun); nothing reads them.
    Engine::Ref<Engine::GameObject> sunSource;
    std::string sunSourceName;
    AmbientMode ambientMode = AmbientMode::Skybox;
    Engine::Color ambientSkyColor{0.212f, 0.227f, 0.259f, 1.0f};
    Engine::Color ambientEquatorColor{0.114f, 0.125f, 0.133f, 1.0f};
    Engine::Color ambientGroundColor{0.047f, 0.043f, 0.035f, 1.0f};
    float ambientIntensity = 1.0f;
    DefaultReflectionMode reflectionMode = DefaultReflectionMode::Skybox;
    std::int32_t reflectonResolution = 128;
    float reflectionIntensity = 1.0f;
    std::int32_t reflectionBounces = 1;
    bool fogEnabled = false;
    Engine::Color fogColor{0.5f, 0.5f, 0.5f, 1.0f};
    FogMode fogMode = FogMode::Linear;
    float fogStart = 0.0f;
    float fogEnd = 300.0f;

    Engine::Material* skyboxMaterial() const { return skybox.shared.Get(); }

    // Notes go as the sun (null: nothing changes).
    void SetSun(Engine::GameObject* go);
    // The render settings' sun becomes that light.
    static void ApplySun(Engine::Light* light);
    // Sky, ambient and reflections into the render settings.
    void ApplyLightingSettings() const;
    // The fog switch, colour, mode and distances into the render settings.
    void ApplyFogSettings() const;
};

// A level's lighting: null for none. Shared by the copies of the level's data.
using LightingPtr = std::shared_ptr<const LightingScriptable>;

// A lighting field: the path of a packaged lighting asset ("Lighting/CityDay"),
// read when the field is; null, none. A path that cannot be read is logged
// and leaves the field as it was.
template <>
struct Engine::FieldCodec<LightingPtr> {
    static bool Read(const nlohmann::json& in, LightingPtr& out, FieldContext& ctx);
};

template <>
struct Engine::FieldCodec<LightingScriptable> : Engine::DataFieldCodec<LightingScriptable> {};
