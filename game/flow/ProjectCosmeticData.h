#pragma once

#include "gameplay/rewards/CosmeticData.h"
#include "platform/engine/FieldCodec.h"
#include "platform/ui/Sprite.h"

#include <memory>
#include <string>

// The game's cosmetic item: the toolkit's, with the icon the officer
// cosmetics show and whether it is a VIP item.
struct ProjectCosmeticData : ZBGameplay::CosmeticData {
    static constexpr const char* TYPE_NAME = "ProjectCosmeticData";
    static void RegisterType();

    Engine::UI::SpritePtr icon;
    bool vip = false;
};

using ProjectCosmeticDataPtr = std::shared_ptr<ProjectCosmeticData>;

template <>
struct Engine::FieldCodec<ProjectCosmeticData> : Engine::DataFieldCodec<ProjectCosmeticData> {};

// An item as a field: inline, an item of its own, or the path of a data asset
// of this type, the catalogue's shared item (ZBGameplay::CosmeticAssets).
template <>
struct Engine::FieldCodec<ProjectCosmeticDataPtr> {
    static bool Read(const nlohmann::json& in, ProjectCosmeticDataPtr& out, FieldContext& ctx) {
        if (in.is_null()) {
            out.reset();
            return true;
        }
        if (in.is_string()) {
            const std::string path = in.get<std::string>();
            const ZBGameplay::CosmeticDataPtr item = ZBGameplay::CosmeticAssets::Load(path, ctx);
            if (!item) return false;
            auto project = std::dynamic_pointer_cast<ProjectCosmeticData>(item);
            if (!project)
                return ctx.Fail(fmt::format("data asset '{}' is not a {}", path,
                                            ProjectCosmeticData::TYPE_NAME));
            out = std::move(project);
            return true;
        }
        auto item = std::make_shared<ProjectCosmeticData>();
        if (!Engine::FieldCodec<ProjectCosmeticData>::Read(in, *item, ctx)) return false;
        out = std::move(item);
        return true;
    }
};
