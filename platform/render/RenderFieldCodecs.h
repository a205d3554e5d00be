#pragma once

// How files write the render layer's value types, for registration files
// that give components fields of these types (include beside ComponentRegistry.h).

#include "platform/engine/FieldCodec.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Renderer.h"

// The names files give the render settings' modes.
template <>
struct Engine::EnumNames<Engine::RenderSettings::AmbientMode> {
    using E = Engine::RenderSettings::AmbientMode;
    static constexpr EnumName<E> NAMES[] = {
        {"Skybox", E::Skybox}, {"Trilight", E::Trilight}, {"Flat", E::Flat}, {"Custom", E::Custom}};
};

template <>
struct Engine::EnumNames<Engine::RenderSettings::FogMode> {
    using E = Engine::RenderSettings::FogMode;
    static constexpr EnumName<E> NAMES[] = {{"Linear", E::Linear},
                                            {"Exponential", E::Exponential},
                                            {"ExponentialSquared", E::ExponentialSquared}};
};

template <>
struct Engine::EnumNames<Engine::RenderSettings::DefaultReflectionMode> {
    using E = Engine::RenderSettings::DefaultReflectionMode;
    static constexpr EnumName<E> NAMES[] = {{"Skybox", E::Skybox}, {"Custom", E::Custom}};
};

// What a packaged material file holds: {"color": [r, g, b, a]}.
template <>
struct Engine::FieldCodec<Engine::MaterialData> : Engine::DataFieldCodec<Engine::MaterialData> {};

// A renderer's material: the path of a packaged material ("Materials/Road"),
// shared with every renderer that names it; an object of a material's
// fields ({"color": [1, 0, 0]}), a material of its own; null, none.
template <>
struct Engine::FieldCodec<Engine::MaterialSlot> {
    static bool Read(const nlohmann::json& in, Engine::MaterialSlot& out, FieldContext& ctx);
};

// A copy's renderer shares the original's shared material; when that is the
// original's own instance, the copy gets an instance of its own like it.
template <>
struct Engine::FieldCopy<Engine::MaterialSlot> {
    static constexpr bool REMAPS = true;
    static void Copy(const Engine::MaterialSlot& from, Engine::MaterialSlot& to, const CloneMap&);
};

// A mesh: the path of a packaged OBJ file ("Meshes/Cube"), shared with every
// field that names it; null, none. A file that cannot be read is logged
// (Mesh::Load) and the field stays empty.
template <>
struct Engine::FieldCodec<Engine::MeshPtr> {
    static bool Read(const nlohmann::json& in, Engine::MeshPtr& out, FieldContext& ctx);
};
