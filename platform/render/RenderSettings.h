#pragma once

#include "platform/engine/Color.h"

namespace Engine {

class Light;
class Material;

// The world's lighting, global for every scene: the sky drawn behind
// cameras that clear to it, the ambient light that lifts every face, the
// reflection settings scenes carry, the fog, and the sun (the light that
// shades the world; see Light::MainLight). Values written stay until written
// again; an engine reset puts back the defaults below.
//
// Drawing uses: the skybox material's colour as the sky (none: the camera's
// background colour); ambient by mode (Skybox and Trilight: sky colour on
// faces looking up, equator colour on those looking sideways, ground colour
// on those looking down; Flat and Custom: the sky colour), times the
// intensity; fog by view distance when on (Linear between start and end,
// Exponential and ExponentialSquared by density). Reflections are kept, not
// drawn.
class RenderSettings {
public:
    enum class AmbientMode : int { Skybox = 0, Trilight = 1, Flat = 3, Custom = 4 };
    enum class FogMode : int { Linear = 1, Exponential = 2, ExponentialSquared = 3 };
    enum class DefaultReflectionMode : int { Skybox = 0, Custom = 1 };

    static Material* skybox();
    static void SetSkybox(Material* material);
    static Light* sun();
    static void SetSun(Light* light);

    static AmbientMode ambientMode();
    static void SetAmbientMode(AmbientMode mode);
    static Color ambientSkyColor();
    static void SetAmbientSkyColor(const Color& c);
    static Color ambientEquatorColor();
    static void SetAmbientEquatorColor(const Color& c);
    static Color ambientGroundColor();
    static void SetAmbientGroundColor(const Color& c);
    // The flat ambient colour: the sky colour under another name.
    static Color ambientLight() { return ambientSkyColor(); }
    static void SetAmbientLight(const Color& c) { SetAmbientSkyColor(c); }
    static float ambientIntensity();
    static void SetAmbientIntensity(float intensity);

    static DefaultReflectionMode defaultReflectionMode();
    static void SetDefaultReflectionMode(DefaultReflectionMode mode);
    static int defaultReflectionResolution();
    static void SetDefaultReflectionResolution(int resolution);
    static float reflectionIntensity();
    static void SetReflectionIntensity(float intensity);
    static int reflectionBounces();
    static void SetReflectionBounces(int bounces);

    static bool fog();
    static void SetFog(bool on);
    static Color fogColor();
    static void SetFogColor(const Color& c);
    static FogMode fogMode();
    static void SetFogMode(FogMode mode);
    static float fogDensity();
    static void SetFogDensity(float density);
    static float fogStartDistance();
    static void SetFogStartDistance(float distance);
    static float fogEndDistance();
    static void SetFogEndDistance(float distance);

    // How much of a face's own colour is left at that distance with the fog
    // as it is set (1 with the fog off), within 0..1.
    static float FogFactor(float distance);
    // The ambient light on a face whose world normal has that up component.
    static Color AmbientFor(float normalUp);

    static void Reset();
};

}  // namespace Engine
