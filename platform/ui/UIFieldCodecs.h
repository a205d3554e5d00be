#pragma once

// How files write the UI's value types, for registration files that give
// components fields of these types (include beside ComponentRegistry.h).

#include "platform/device/Resources.h"
#include "platform/engine/FieldCodec.h"
#include "platform/engine/Texture.h"
#include "platform/ui/Button.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/SpriteSheet.h"

#include <fmt/format.h>

// A sprite as the path of its packaged image ("Sprites/Background"), or as a
// sheet's sprite, the sheet's path, '#' and the sprite's name
// ("Sprites/ui#panel", SpriteSheet.h: a missing sheet or name is logged once
// and leaves no sprite); null or "" clears it.
template <>
struct Engine::FieldCodec<Engine::UI::SpritePtr> {
    static bool Read(const nlohmann::json& in, Engine::UI::SpritePtr& out, FieldContext& ctx) {
        if (in.is_null()) {
            out.reset();
            return true;
        }
        if (!in.is_string())
            return ctx.Fail(fmt::format("expected a sprite's path, found {}", in.type_name()));
        const std::string path = in.get<std::string>();
        if (path.find(Engine::UI::SpriteSheet::SEPARATOR) != std::string::npos) {
            out = Engine::UI::SpriteSheet::Find(path);
            return true;
        }
        if (!path.empty() && !Platform::Resources::Exists(path))
            ctx.Warn(fmt::format("sprite '{}' is not packaged", path));
        out = path.empty() ? nullptr : Engine::UI::Sprite::FromPath(path);
        return true;
    }
};

// A texture as the path of its packaged picture ("Sprites/Photo"; a picture
// is found before a sheet of that name), read once and shared (Texture::Load;
// one that cannot be read is logged and left null); null or "" clears it.
template <>
struct Engine::FieldCodec<Engine::TexturePtr> {
    static bool Read(const nlohmann::json& in, Engine::TexturePtr& out, FieldContext& ctx) {
        if (in.is_null()) {
            out.reset();
            return true;
        }
        if (!in.is_string())
            return ctx.Fail(fmt::format("expected a picture's path, found {}", in.type_name()));
        const std::string path = in.get<std::string>();
        out = path.empty() ? nullptr : Engine::Texture::Load(Engine::UI::Sprite::PicturePath(path));
        return true;
    }
};

// {"left": 10, "right": 10, "top": 20, "bottom": 20}; missing edges keep theirs.
template <>
struct Engine::FieldCodec<Engine::UI::RectOffset> : Engine::DataFieldCodec<Engine::UI::RectOffset> {
};

// A button's tints and scales by state: {"normal": .., "pressed": .., "disabled": ..};
// missing states keep theirs.
template <>
struct Engine::FieldCodec<Engine::UI::ButtonColors>
    : Engine::DataFieldCodec<Engine::UI::ButtonColors> {};
template <>
struct Engine::FieldCodec<Engine::UI::ButtonScales>
    : Engine::DataFieldCodec<Engine::UI::ButtonScales> {};
