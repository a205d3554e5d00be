/*
 * Decides which levels give a key, counts the keys and works out what the next prize box holds.
 * The key count, prize index and visit count are read from saved integers when needed, and the
 * settings are looked up anew, so the class holds no fields to keep in step. TryDoUnlockFlow joins
 * the parts: it checks the keys, shows the pop-up and hands it the amounts.
 */
#include "gameplay/rewards/PrizeManager.h"

#include "core/UI/PopUpBase.h"
#include "core/Zembra.h"
#include "gameplay/rewards/PopUpPrizeBox.h"
#include "gameplay/rewards/RewardSettings.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ZBGameplay {

bool PrizeManager::IsEnabled() {
    const auto settings = RewardSettings::PrizeBox();
    return settings && settings->enabled;
}

bool PrizeManager::WillLevelGiveKey(std::int32_t level) {
    const auto settings = RewardSettings::PrizeBox();
    if (!settings || !settings->enabled || level == 0) return false;
    const std::int32_t every = settings->giveKeyEveryX;
    // -1 and 1 give a key on every level (and keep the remainder clear of overflow).
    if (every == 1 || every == -1) return true;
    // The zero test must come first, as a remainder by zero is undefined. With every = 3, level 6
    // gives a key and level 7 doesn't.
    return every != 0 && level % every == 0;
}

bool PrizeManager::TryGiveKey(std::int32_t level) {
    if (!WillLevelGiveKey(level)) return false;
    Zembra::IncrementAndSetInt(KEY_KEYS);
    return true;
}

std::int32_t PrizeManager::GetKeyCount() {
    return Zembra::GetInt(KEY_KEYS, 0);
}

std::vector<std::int64_t> PrizeManager::GetNextUnlocks() {
    const std::int64_t start = Zembra::GetInt(KEY_CURRENT_INDEX, 0);
    std::vector<std::int64_t> out;
    for (int i = 0; i < NUMBER_OF_PRIZES; ++i)
        out.push_back(GetWrappedPrize(start + i));
    return out;
}

std::optional<std::size_t> PrizeManager::WrapIndex(std::int64_t index, std::size_t length,
                                                   std::int32_t repeat) {
    if (length == 0) return std::nullopt;
    const std::int64_t last = static_cast<std::int64_t>(length) - 1;
    const std::int64_t step = std::max<std::int64_t>(repeat, 1);
    // With length 10 and repeat 3, last is 9. Index 12 gives times = (3 + 2) / 3 = 1 and lands on
    // 9; index 13 gives times = 2 and lands on 7.
    if (index > last) {
        // As many subtractions of the repeat as it takes to come back inside.
        const std::int64_t times = (index - last + step - 1) / step;
        index -= times * step;
    }
    // The clamp turns a negative index into 0, also when the repeat is longer than the list:
    // length 2, repeat 5, index 2 gives -3, then 0.
    return static_cast<std::size_t>(std::clamp<std::int64_t>(index, 0, last));
}

std::int64_t PrizeManager::ScaleAmount(float scalar, std::int32_t visits, std::int64_t amount) {
    const double value = static_cast<double>(scalar) * (static_cast<double>(visits) + 1.0) *
                         static_cast<double>(amount);
    if (std::isnan(value)) return 0;
    constexpr double LIMIT = 9223372036854775808.0;  // 2^63
    // The range is tested before the cast, because converting an out-of-range double to int64 is
    // undefined. 2^63 itself doesn't fit, hence >=, while -2^63 does, hence < below.
    if (value >= LIMIT) return std::numeric_limits<std::int64_t>::max();
    if (value < -LIMIT) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(std::nearbyint(value));
}

std::int64_t PrizeManager::GetWrappedPrize(std::int64_t index) {
    const auto settings = RewardSettings::PrizeBox();
    if (!settings || !settings->prizeOrder) return 0;
    const std::vector<std::int32_t>& order = *settings->prizeOrder;
    const auto at = WrapIndex(index, order.size(), settings->repeatLastXPrizeOrder);
    if (!at) return 0;
    return ScaleAmount(settings->prizeOrderScalar, Zembra::GetInt(KEY_VISITS, 0), order[*at]);
}

std::optional<std::int32_t> PrizeManager::GetCosmeticUnlockIndex() {
    const auto settings = RewardSettings::PrizeBox();
    if (!settings || !settings->cosmeticUnlockOrder) return std::nullopt;
    const std::vector<std::int32_t>& order = *settings->cosmeticUnlockOrder;
    const auto at = WrapIndex(Zembra::GetInt(KEY_VISITS, 0), order.size(),
                              settings->repeatLastCosmeticUnlockOrder);
    if (!at) return std::nullopt;
    return order[*at];
}

bool PrizeManager::TryDoUnlockFlow(std::function<void()> callback) {
    if (PopUpPrizeBox::IsShowing()) return false;
    if (IsEnabled() && GetKeyCount() >= KEYS_NEEDED_FOR_UNLOCK) {
        PopUpPrizeBox* popUp =
            ZBCore::UI::PopUpBase::ShowPopup<PopUpPrizeBox>(PopUpPrizeBox::PREFAB_NAME, callback);
        if (popUp) {
            popUp->Config(GetNextUnlocks());
            return true;
        }
    }
    // Also reached when ShowPopup returns null, so the callback isn't moved into that call.
    if (callback) callback();
    return false;
}

}  // namespace ZBGameplay
