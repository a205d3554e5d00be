#pragma once

#include "platform/engine/EnumNames.h"

#include <cstdint>

// The five kinds of police-car upgrade, as a base the upgrade manager takes
// them from (so they read CarUpgradeManager::WHEELS) while the catalogue's
// data types and the game's event hub can name them without the manager. An
// enumerator's name is the save sub-key of its category.
struct CarUpgradeCategory {
    enum UpgradeCategory : std::int32_t {
        WHEELS = 0,
        HEAD_LIGHTS = 1,
        PAINT = 2,
        BODY = 3,
        GRILL = 4,
        NUM_OF = 5  // the count; no upgrade has it
    };

    // The enumerator's name ("WHEELS"); "" for NUM_OF or a value out of range.
    static const char* SubKey(UpgradeCategory category);
};

template <>
struct Engine::EnumNames<CarUpgradeCategory::UpgradeCategory> {
    using E = CarUpgradeCategory::UpgradeCategory;
    static constexpr EnumName<E> NAMES[] = {
        {"WHEELS", CarUpgradeCategory::WHEELS}, {"HEAD_LIGHTS", CarUpgradeCategory::HEAD_LIGHTS},
        {"PAINT", CarUpgradeCategory::PAINT},   {"BODY", CarUpgradeCategory::BODY},
        {"GRILL", CarUpgradeCategory::GRILL},   {"NUM_OF", CarUpgradeCategory::NUM_OF}};
};
