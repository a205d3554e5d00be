#pragma once

#include "core/Utils/MonoSingleton.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace ZBGameplay {

// Hands out prize-box keys (one every X levels) and opens the prize box once
// three are held. What the n-th opened chest holds comes from the settings'
// prize order, scaled up with every box closed; once the order is used up
// its last entries repeat.
//
// Settings that would never leave the wrap-around (a repeat count below 1)
// count as 1; an empty prize order gives 0 coins and an empty cosmetic order
// no cosmetic slot. Amounts are int64 and stop at its limits.
//
// Life cycle: a scene singleton (MonoSingleton); Init does nothing.
class PrizeManager final : public ZBCore::Utils::MonoSingleton<PrizeManager> {
public:
    static constexpr const char* TYPE_NAME = "ZBGameplay.PrizeManager";
    static void RegisterType();

    static constexpr int NUMBER_OF_PRIZES = 9;
    static constexpr int KEYS_NEEDED_FOR_UNLOCK = 3;
    static constexpr const char* KEY_KEYS = "prize_box_keys";
    static constexpr const char* KEY_CURRENT_INDEX = "prize_box_current_index";
    static constexpr const char* KEY_VISITS = "visits_to_prize_box_screen";
    static constexpr const char* KEY_VISITS_NO_COSMETIC = "visits_to_prize_box_screen_no_cosmetic";

    static bool IsEnabled();
    static bool WillLevelGiveKey(std::int32_t level);
    static bool TryGiveKey(std::int32_t level);
    static std::int32_t GetKeyCount();
    // The nine amounts of the next box, by opening order.
    static std::vector<std::int64_t> GetNextUnlocks();
    // The scaled amount at a position of the prize order (wrapped).
    static std::int64_t GetWrappedPrize(std::int64_t index);
    // The opening (0-based) that holds this visit's cosmetic; none without a cosmetic order.
    static std::optional<std::int32_t> GetCosmeticUnlockIndex();
    // Where `index` lands in a list of `length` whose last `repeat` entries
    // repeat once it is used up (a repeat below 1 counts as 1); none for an
    // empty list.
    static std::optional<std::size_t> WrapIndex(std::int64_t index, std::size_t length,
                                                std::int32_t repeat);
    // round(scalar × (visits + 1) × amount), a half to the even neighbour, saturating.
    static std::int64_t ScaleAmount(float scalar, std::int32_t visits, std::int64_t amount);

    // Opens the box when it is enabled and enough keys are held (callback
    // when it closes); otherwise calls back at once. False, without a call,
    // while a box is showing.
    bool TryDoUnlockFlow(std::function<void()> callback = {});

protected:
    void Init() override {}
};

}  // namespace ZBGameplay
