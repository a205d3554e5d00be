#pragma once

#include "game/flow/CarUpgradeCategory.h"
#include "platform/engine/FieldCodec.h"
#include "platform/ui/Sprite.h"

// One tab of the upgrade shop: the category it lists and its tab icon.
struct UpgradeCategoryData {
    static constexpr const char* TYPE_NAME = "UpgradeCategoryData";
    static void RegisterType();

    Engine::UI::SpritePtr displayImage;
    CarUpgradeCategory::UpgradeCategory upgradeCategory = CarUpgradeCategory::WHEELS;
};

template <>
struct Engine::FieldCodec<UpgradeCategoryData> : Engine::DataFieldCodec<UpgradeCategoryData> {};
