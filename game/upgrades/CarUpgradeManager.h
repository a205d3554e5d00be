#pragma once

#include <cstdint>

// The police car's upgrades. A category's enumerator name is its save sub-key.
class CarUpgradeManager {
public:
    enum UpgradeCategory : std::int32_t {
        WHEELS = 0,
        HEAD_LIGHTS = 1,
        PAINT = 2,
        BODY = 3,
        GRILL = 4,
        NUM_OF = 5  // the count; no upgrade has it
    };

    // Whether the bank holds enough for some upgrade not yet bought. The
    // upgrades own the answer; until they are built there is none to buy.
    static bool CanAffordAnyUpgrade() { return false; }
};
