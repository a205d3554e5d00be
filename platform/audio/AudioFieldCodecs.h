#pragma once

// How scene, template and data files write audio values, for registration
// files that give components fields of these types (include beside
// ComponentRegistry.h).

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/engine/FieldCodec.h"

#include <fmt/format.h>

// A clip as the path of its packaged WAV ("Audio/ButtonPositive"); null or
// "" is no clip. A clip that cannot be loaded is logged and left empty.
template <>
struct Engine::FieldCodec<Engine::AudioClipPtr> {
    static bool Read(const nlohmann::json& in, Engine::AudioClipPtr& out, FieldContext& ctx) {
        if (in.is_null()) {
            out.reset();
            return true;
        }
        if (!in.is_string())
            return ctx.Fail(fmt::format("expected a clip's path, found {}", in.type_name()));
        const std::string path = in.get<std::string>();
        out = path.empty() ? nullptr : Engine::AudioClip::Load(path);
        if (!path.empty() && !out) ctx.Warn(fmt::format("clip '{}' could not be loaded", path));
        return true;
    }
};

// A mixer as the path of its packaged file ("Audio/MainMixer").
template <>
struct Engine::FieldCodec<Engine::AudioMixerPtr> {
    static bool Read(const nlohmann::json& in, Engine::AudioMixerPtr& out, FieldContext& ctx) {
        if (in.is_null()) {
            out.reset();
            return true;
        }
        if (!in.is_string())
            return ctx.Fail(fmt::format("expected a mixer's path, found {}", in.type_name()));
        const std::string path = in.get<std::string>();
        out = path.empty() ? nullptr : Engine::AudioMixer::Load(path);
        if (!path.empty() && !out) ctx.Warn(fmt::format("mixer '{}' could not be loaded", path));
        return true;
    }
};

// A snapshot: {"mixer": "Audio/MainMixer", "name": "All"}.
template <>
struct Engine::FieldCodec<Engine::AudioMixerSnapshotRef> {
    static bool Read(const nlohmann::json& in, Engine::AudioMixerSnapshotRef& out,
                     FieldContext& ctx) {
        if (in.is_null()) {
            out = {};
            return true;
        }
        if (!in.is_object() || !in.contains("mixer") || !in["mixer"].is_string() ||
            !in.contains("name") || !in["name"].is_string())
            return ctx.Fail(R"(expected a snapshot {"mixer": "Path", "name": "Snapshot"})");
        Engine::AudioMixerSnapshotRef ref;
        ref.mixer = Engine::AudioMixer::Load(in["mixer"].get<std::string>());
        ref.name = in["name"].get<std::string>();
        if (!ref.Get())
            ctx.Warn(fmt::format("no snapshot '{}' in mixer '{}'", ref.name,
                                 in["mixer"].get<std::string>()));
        out = std::move(ref);
        return true;
    }
};

// A group: {"mixer": "Audio/MainMixer", "group": "SFX"}; null is none.
template <>
struct Engine::FieldCodec<Engine::AudioMixerGroupRef> {
    static bool Read(const nlohmann::json& in, Engine::AudioMixerGroupRef& out, FieldContext& ctx) {
        if (in.is_null()) {
            out = {};
            return true;
        }
        if (!in.is_object() || !in.contains("mixer") || !in["mixer"].is_string() ||
            !in.contains("group") || !in["group"].is_string())
            return ctx.Fail(R"(expected a mixer group {"mixer": "Path", "group": "Group"})");
        Engine::AudioMixerGroupRef ref;
        const std::string path = in["mixer"].get<std::string>();
        const std::string group = in["group"].get<std::string>();
        ref.mixer = Engine::AudioMixer::Load(path);
        ref.group = ref.mixer ? ref.mixer->FindGroup(group) : nullptr;
        if (!ref.group) {
            ctx.Warn(fmt::format("no group '{}' in mixer '{}'", group, path));
            ref.mixer.reset();
        }
        out = std::move(ref);
        return true;
    }
};
