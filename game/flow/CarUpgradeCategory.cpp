/*
 * Finds a category's save sub-key by a linear search of the enumerator name table.
 */
#include "game/flow/CarUpgradeCategory.h"

const char* CarUpgradeCategory::SubKey(UpgradeCategory category) {
    for (const auto& name : Engine::EnumNames<UpgradeCategory>::NAMES)
        if (name.value == category && category != NUM_OF)
            return name.name.data();  // a literal: null-terminated
    return "";
}
