/*
 * Holds one shared set of lighting and fog values and turns it into shading numbers. Getters read
 * the set directly, while setters go through Write(), whose first call also registers a hook that
 * restores the defaults at an engine reset. FogFactor and AmbientFor work from whatever is stored
 * when they are called. Setters keep their argument as given, so the two calculations do their own
 * clamping.
 */
#include "platform/render/RenderSettings.h"

#include "platform/engine/Mathf.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Runtime.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"

#include <cmath>

namespace Engine {

namespace {

// The initialisers are the defaults: Reset() assigns a fresh Values, so a field added here with an
// initialiser is reset with no further code.
struct Values {
    Ref<Material> skybox;
    Ref<Light> sun;
    RenderSettings::AmbientMode ambientMode = RenderSettings::AmbientMode::Skybox;
    Color ambientSky{0.212f, 0.227f, 0.259f, 1.0f};
    Color ambientEquator{0.114f, 0.125f, 0.133f, 1.0f};
    Color ambientGround{0.047f, 0.043f, 0.035f, 1.0f};
    float ambientIntensity = 1.0f;
    RenderSettings::DefaultReflectionMode reflectionMode =
        RenderSettings::DefaultReflectionMode::Skybox;
    int reflectionResolution = 128;
    float reflectionIntensity = 1.0f;
    int reflectionBounces = 1;
    bool fog = false;
    Color fogColor{0.5f, 0.5f, 0.5f, 1.0f};
    RenderSettings::FogMode fogMode = RenderSettings::FogMode::ExponentialSquared;
    float fogDensity = 0.01f;
    float fogStart = 0.0f;
    float fogEnd = 300.0f;
};

Values s_values;

// Puts the defaults back at every engine reset, once anything was written.
class ResetHook final : public RuntimeSystem {
public:
    void OnReset() override { RenderSettings::Reset(); }
};

// Setters write through here so that the reset hook is registered before a value can differ from
// its default. The static initialiser runs once, on the first write; reading registers nothing.
// The hook is static too, because the runtime calls it long after this returns.
Values& Write() {
    static ResetHook* hook = [] {
        static ResetHook h;
        Runtime::AddSystem(h, SystemPriority::RENDER);
        return &h;
    }();
    (void)hook;
    return s_values;
}

}  // namespace

Material* RenderSettings::skybox() {
    return s_values.skybox.Get();
}
void RenderSettings::SetSkybox(Material* material) {
    Write().skybox = material;
}
Light* RenderSettings::sun() {
    return s_values.sun.Get();
}
void RenderSettings::SetSun(Light* light) {
    Write().sun = light;
}

RenderSettings::AmbientMode RenderSettings::ambientMode() {
    return s_values.ambientMode;
}
void RenderSettings::SetAmbientMode(AmbientMode mode) {
    Write().ambientMode = mode;
}
Color RenderSettings::ambientSkyColor() {
    return s_values.ambientSky;
}
void RenderSettings::SetAmbientSkyColor(const Color& c) {
    Write().ambientSky = c;
}
Color RenderSettings::ambientEquatorColor() {
    return s_values.ambientEquator;
}
void RenderSettings::SetAmbientEquatorColor(const Color& c) {
    Write().ambientEquator = c;
}
Color RenderSettings::ambientGroundColor() {
    return s_values.ambientGround;
}
void RenderSettings::SetAmbientGroundColor(const Color& c) {
    Write().ambientGround = c;
}
float RenderSettings::ambientIntensity() {
    return s_values.ambientIntensity;
}
void RenderSettings::SetAmbientIntensity(float intensity) {
    Write().ambientIntensity = intensity;
}

RenderSettings::DefaultReflectionMode RenderSettings::defaultReflectionMode() {
    return s_values.reflectionMode;
}
void RenderSettings::SetDefaultReflectionMode(DefaultReflectionMode mode) {
    Write().reflectionMode = mode;
}
int RenderSettings::defaultReflectionResolution() {
    return s_values.reflectionResolution;
}
void RenderSettings::SetDefaultReflectionResolution(int resolution) {
    Write().reflectionResolution = resolution;
}
float RenderSettings::reflectionIntensity() {
    return s_values.reflectionIntensity;
}
void RenderSettings::SetReflectionIntensity(float intensity) {
    Write().reflectionIntensity = intensity;
}
int RenderSettings::reflectionBounces() {
    return s_values.reflectionBounces;
}
void RenderSettings::SetReflectionBounces(int bounces) {
    Write().reflectionBounces = bounces;
}

bool RenderSettings::fog() {
    return s_values.fog;
}
void RenderSettings::SetFog(bool on) {
    Write().fog = on;
}
Color RenderSettings::fogColor() {
    return s_values.fogColor;
}
void RenderSettings::SetFogColor(const Color& c) {
    Write().fogColor = c;
}
RenderSettings::FogMode RenderSettings::fogMode() {
    return s_values.fogMode;
}
void RenderSettings::SetFogMode(FogMode mode) {
    Write().fogMode = mode;
}
float RenderSettings::fogDensity() {
    return s_values.fogDensity;
}
void RenderSettings::SetFogDensity(float density) {
    Write().fogDensity = density;
}
float RenderSettings::fogStartDistance() {
    return s_values.fogStart;
}
void RenderSettings::SetFogStartDistance(float distance) {
    Write().fogStart = distance;
}
float RenderSettings::fogEndDistance() {
    return s_values.fogEnd;
}
void RenderSettings::SetFogEndDistance(float distance) {
    Write().fogEnd = distance;
}

float RenderSettings::FogFactor(float distance) {
    const Values& v = s_values;
    if (!v.fog) return 1.0f;
    // Distances below 0 count as 0, so exponential fog cannot brighten what lies behind the
    // viewer.
    const float d = std::max(0.0f, distance);
    float f = 1.0f;
    switch (v.fogMode) {
        // With start 0 and end 300, distance 75 leaves 225 / 300 = 0.75. Before the start the
        // quotient exceeds 1 and past the end it is negative; the clamp at the end settles both.
        case FogMode::Linear:
            // Equal ends: all fog past them.
            f = v.fogEnd > v.fogStart ? (v.fogEnd - d) / (v.fogEnd - v.fogStart)
                                      : (d < v.fogStart ? 1.0f : 0.0f);
            break;
        case FogMode::Exponential:
            f = std::exp(-v.fogDensity * d);
            break;
        // Squaring keeps near things clearer: at density 0.01 and distance 50 this leaves about
        // 0.78 where Exponential leaves 0.61, and at 100 both leave 0.37. An unlisted mode value
        // also lands here.
        case FogMode::ExponentialSquared:
        default: {
            const float x = v.fogDensity * d;
            f = std::exp(-x * x);
            break;
        }
    }
    // A negative density can push the exponential to infinity; a result that is not finite counts
    // as no fog.
    return std::isfinite(f) ? Mathf::Clamp01(f) : 1.0f;
}

Color RenderSettings::AmbientFor(float normalUp) {
    const Values& v = s_values;
    // Flat and Custom keep this colour whatever the normal.
    Color c = v.ambientSky;
    if (v.ambientMode == AmbientMode::Skybox || v.ambientMode == AmbientMode::Trilight) {
        const float up = Mathf::Clamp(normalUp, -1.0f, 1.0f);
        // The weight is 0 at the equator and 1 straight up or down. With the default colours, up
        // 0.5 gives red (0.114 + 0.212) / 2 = 0.163, before the intensity.
        c = up >= 0.0f ? Color::LerpUnclamped(v.ambientEquator, v.ambientSky, up)
                       : Color::LerpUnclamped(v.ambientEquator, v.ambientGround, -up);
    }
    // A negative intensity gives black, not negative light; one above 1 brightens past the stored
    // colours. Alpha stays 1.
    const float k = std::max(0.0f, v.ambientIntensity);
    return {c.r * k, c.g * k, c.b * k, 1.0f};
}

// Assigns s_values without Write(), since restoring defaults needs no hook and the hook itself
// calls this.
void RenderSettings::Reset() {
    s_values = Values{};
}

}  // namespace Engine
