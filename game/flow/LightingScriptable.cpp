/*
 * Reads lighting assets and copies their values into the global render settings. A level's
 * lighting field is read by the LightingPtr codec, which loads the named asset into a shared,
 * constant object. SceneLighting then calls the Apply methods on it: sky, ambient and reflections
 * are one step, fog another, the sun a third.
 */
#include "game/flow/LightingScriptable.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/render/Light.h"
#include "platform/render/RenderFieldCodecs.h"

#include <fmt/format.h>

void LightingScriptable::RegisterType() {
    // Each string is the key an asset's "fields" object uses, reflectonResolution included, so
    // changing one changes the asset format.
    Engine::ComponentRegistry::RegisterData<LightingScriptable>(TYPE_NAME)
        .Field("skybox", &LightingScriptable::skybox)
        .Field("sunSource", &LightingScriptable::sunSource)
        .Field("sunSourceName", &LightingScriptable::sunSourceName)
        .Field("ambientMode", &LightingScriptable::ambientMode)
        .Field("ambientSkyColor", &LightingScriptable::ambientSkyColor)
        .Field("ambientEquatorColor", &LightingScriptable::ambientEquatorColor)
        .Field("ambientGroundColor", &LightingScriptable::ambientGroundColor)
        .Field("ambientIntensity", &LightingScriptable::ambientIntensity)
        .Field("reflectionMode", &LightingScriptable::reflectionMode)
        .Field("reflectonResolution", &LightingScriptable::reflectonResolution)
        .Field("reflectionIntensity", &LightingScriptable::reflectionIntensity)
        .Field("reflectionBounces", &LightingScriptable::reflectionBounces)
        .Field("fogEnabled", &LightingScriptable::fogEnabled)
        .Field("fogColor", &LightingScriptable::fogColor)
        .Field("fogMode", &LightingScriptable::fogMode)
        .Field("fogStart", &LightingScriptable::fogStart)
        .Field("fogEnd", &LightingScriptable::fogEnd);
}

void LightingScriptable::SetSun(Engine::GameObject* go) {
    if (!go) return;
    sunSource = go;
    // The name is a copy taken now; a later rename of the object does not reach it.
    sunSourceName = go->name();
}

// Static because the light comes from the caller's scene and not from sunSource.
void LightingScriptable::ApplySun(Engine::Light* light) {
    Engine::RenderSettings::SetSun(light);
}

// Leaves fog alone, so a caller must settle it separately: SceneLighting switches it off after
// this call, and ApplyFogSettings can set it again.
void LightingScriptable::ApplyLightingSettings() const {
    using Engine::RenderSettings;
    RenderSettings::SetSkybox(skyboxMaterial());
    RenderSettings::SetAmbientMode(ambientMode);
    RenderSettings::SetAmbientSkyColor(ambientSkyColor);
    RenderSettings::SetAmbientEquatorColor(ambientEquatorColor);
    RenderSettings::SetAmbientGroundColor(ambientGroundColor);
    RenderSettings::SetAmbientIntensity(ambientIntensity);
    RenderSettings::SetDefaultReflectionMode(reflectionMode);
    RenderSettings::SetDefaultReflectionResolution(reflectonResolution);
    RenderSettings::SetReflectionIntensity(reflectionIntensity);
    RenderSettings::SetReflectionBounces(reflectionBounces);
}

void LightingScriptable::ApplyFogSettings() const {
    using Engine::RenderSettings;
    // The other fog values are written even when fogEnabled is false, so none of an earlier
    // level's stay behind.
    RenderSettings::SetFog(fogEnabled);
    RenderSettings::SetFogColor(fogColor);
    RenderSettings::SetFogMode(fogMode);
    RenderSettings::SetFogStartDistance(fogStart);
    RenderSettings::SetFogEndDistance(fogEnd);
}

bool Engine::FieldCodec<LightingPtr>::Read(const nlohmann::json& in, LightingPtr& out,
                                           FieldContext& ctx) {
    if (in.is_null()) {
        // Null counts as a successful read and drops the lighting held before, while a value of a
        // wrong type fails and leaves it.
        out.reset();
        return true;
    }
    if (!in.is_string())
        return ctx.Fail(
            fmt::format("expected a lighting asset's path, found {}", detail::JsonTypeName(in)));
    // The asset is read into a new object and handed over only on success. Copies of the level
    // data that share the old lighting therefore never see it change.
    auto lighting = std::make_shared<LightingScriptable>();
    // The asset's own log line says why a path cannot be read.
    if (!FieldCodec<LightingScriptable>::Read(in, *lighting, ctx)) return false;
    out = std::move(lighting);
    return true;
}
