#pragma once

#include "gameplay/rewards/CosmeticData.h"
#include "platform/engine/FieldCodec.h"
#include "platform/ui/Sprite.h"

// The game's cosmetic item: the toolkit's, with the icon the officer
// cosmetics show and whether it is a VIP item.
struct ProjectCosmeticData : ZBGameplay::CosmeticData {
    static constexpr const char* TYPE_NAME = "ProjectCosmeticData";
    static void RegisterType();

    Engine::UI::SpritePtr icon;
    bool vip = false;
};

template <>
struct Engine::FieldCodec<ProjectCosmeticData> : Engine::DataFieldCodec<ProjectCosmeticData> {};
