#pragma once

#include <cstdint>

// The screen the game manager shows at the end of a level, as the flow knows
// it: it is handed the level's earnings, already rounded up. The level-complete
// screen (game/levelend, above the flow) is the one.
class EarningsScreen {
public:
    virtual void Config(std::int32_t amountEarned) = 0;

protected:
    ~EarningsScreen() = default;
};
