#pragma once

#include "game/flow/CarUpgradeCategory.h"
#include "platform/engine/FieldCodec.h"
#include "platform/ui/Sprite.h"

#include <string>
#include <vector>

// One entry of the upgrade catalogue: the upgrade's id (also the key of its
// price entry in the remote settings), its shop icon, its category and the
// packaged assets it brings, by category:
//   BODY   element 0 is the car model's template path ("Prefabs/Chase/...");
//   PAINT  one material path per body model: element 0 for the default body,
//          element k + 1 for the body upgrade at index k of the BODY list;
//   others unused: their variants are children of each car model.
struct CarUpgradeData {
    static constexpr const char* TYPE_NAME = "CarUpgradeData";
    static void RegisterType();

    std::string clientID;
    Engine::UI::SpritePtr displayImage;
    CarUpgradeCategory::UpgradeCategory upgradeCategory = CarUpgradeCategory::WHEELS;
    std::vector<std::string> extraAssets;
};

template <>
struct Engine::FieldCodec<CarUpgradeData> : Engine::DataFieldCodec<CarUpgradeData> {};
